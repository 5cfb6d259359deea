// Images, regions and paths of the graphics layer.
#include "gfx_support.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// Drives images, regions and paths through their handle-based calls and compares what comes back
// with worked values. Regions are turned into text, as x,y,width,height per rectangle in walking
// order, or into a map of 0 and 1; paths become a string of verbs and end points. The rotated
// region is judged by numpy instead, from the pixel map. Handles are released as the tests go, and
// several steps reuse one handle, so the order of the lines within a test matters.
std::string RegionText(ZVGfxRegion *region)
{
    std::string text;
    // The callback captures nothing, so the string it appends to travels through the context
    // pointer.
    ZVGfxRegionIterate(
        region,
        [](void *context, const ZVGfxIntegerRectangle &r) {
            std::string &t = *static_cast<std::string *>(context);
            t += (t.empty() ? "" : " ") + std::to_string(r.x) + "," + std::to_string(r.y) + "," +
                 std::to_string(r.width) + "," + std::to_string(r.height);
            // True asks for the next rectangle; false would cut the text short.
            return true;
        },
        &text);
    return text;
}

// The region's pixels as rows of 0 and 1 over a width × height area from the origin.
std::string RegionPixels(ZVGfxRegion *region, int width, int height)
{
    std::string pixels(size_t(width * height), '0');
    // Carries the buffer and its size through the single context pointer.
    struct Area
    {
        std::string *pixels;
        int width, height;
    } area = {&pixels, width, height};
    ZVGfxRegionIterate(
        region,
        [](void *context, const ZVGfxIntegerRectangle &r) {
            Area &a = *static_cast<Area *>(context);
            // Pixels outside the area are dropped one by one, so a region may reach past it or
            // have negative coordinates. Rows follow each other: at width 40 the pixel (3, 2) is
            // character 2 · 40 + 3 = 83.
            for (int y = r.y; y < r.y + r.height; y++)
                for (int x = r.x; x < r.x + r.width; x++)
                    if (x >= 0 && y >= 0 && x < a.width && y < a.height)
                        (*a.pixels)[size_t(y * a.width + x)] = '1';
            return true;
        },
        &area);
    return pixels;
}
} // namespace

TEST_F(GfxTest, ImagesFromRasters)
{
    // Two rows of three. The second pixel has alpha 0x80, which makes the image partly
    // transparent; the third is fully clear.
    uint32_t pixels[6] = {0xFF000000, 0x80402010, 0x00000000, 0xFFFFFFFF, 0xFF123456, 0xFF654321};
    ZVGfxImage *image;
    // The 12 is the bytes per row, three pixels of four bytes.
    ASSERT_TRUE(ZVGfxImageCreateWithRaster({kZVGfxRasterFormatPremultipliedARGB, 3, 2, 12, pixels}, image));
    EXPECT_EQ(ZVGfxImageGetWidth(image), 3u);
    EXPECT_EQ(ZVGfxImageGetHeight(image), 2u);
    EXPECT_EQ(ZVGfxImageGetSize(image).x, 3);
    uint32_t value;
    // Column 2 of row 1 is element 1 · 3 + 2 = 5 of the array.
    EXPECT_TRUE(ZVGfxImageGetPixel(image, 2, 1, value));
    EXPECT_EQ(value, 0xFF654321u);
    // Coordinates equal to the width or the height are already outside, and the call answers
    // false.
    EXPECT_FALSE(ZVGfxImageGetPixel(image, 3, 0, value));
    EXPECT_FALSE(ZVGfxImageGetPixel(image, 0, 2, value));
    EXPECT_TRUE(ZVGfxImageHasPartialTransparency(image));
    EXPECT_FALSE(ZVGfxImageIsOpaque(image));
    ZVGfxRaster raster;
    ASSERT_TRUE(ZVGfxImageLockRaster(image, raster));
    EXPECT_EQ(raster.format, kZVGfxRasterFormatPremultipliedARGB);
    // Retaining returns the same handle and adds a reference, hence the two releases below.
    EXPECT_EQ(ZVGfxImageRetain(image), image);
    ZVGfxImageRelease(image);
    ZVGfxImageRelease(image);

    // Alphas of only 0 and 255 are not partial transparency.
    pixels[1] = 0xFF402010;
    // This image keeps pointing at the test's array, which must therefore outlive it; the later
    // write to the array shows through.
    ASSERT_TRUE(ZVGfxImageCreateWithRasterNoCopy({kZVGfxRasterFormatPremultipliedARGB, 3, 2, 12, pixels}, image));
    EXPECT_FALSE(ZVGfxImageHasPartialTransparency(image));
    // A wrapped raster is the image's pixels.
    pixels[0] = 0xFF0000FF;
    EXPECT_TRUE(ZVGfxImageGetPixel(image, 0, 0, value));
    EXPECT_EQ(value, 0xFF0000FFu);
    ZVGfxImageRelease(image);

    struct Case
    {
        ZVGfxRasterFormat from, reported;
    };
    // Straight alpha is the one format that does not come back as given: it is reported as
    // premultiplied.
    static const Case kFormats[] = {{kZVGfxRasterFormatXRGB, kZVGfxRasterFormatXRGB},
                                    {kZVGfxRasterFormatPremultipliedARGB, kZVGfxRasterFormatPremultipliedARGB},
                                    {kZVGfxRasterFormatUnpremultipliedARGB, kZVGfxRasterFormatPremultipliedARGB},
                                    {kZVGfxRasterFormatA8, kZVGfxRasterFormatA8}};
    for (const Case &c : kFormats)
    {
        // Four-byte formats fill the 8-byte rows; A8 uses the first two bytes of each and skips
        // the rest.
        ASSERT_TRUE(ZVGfxImageCreateWithRaster({c.from, 2, 2, 8, pixels}, image));
        ASSERT_TRUE(ZVGfxImageLockRaster(image, raster));
        EXPECT_EQ(raster.format, c.reported) << c.from;
        // With 8-byte rows, element 2 of the array is the pixel (0, 1), and it is clear. Only
        // XRGB, which has no alpha, can be opaque here.
        EXPECT_EQ(ZVGfxImageIsOpaque(image), c.from == kZVGfxRasterFormatXRGB);
        ZVGfxImageRelease(image);
    }

    // An adopted block goes with the image.
    uint8_t *block = static_cast<uint8_t *>(malloc(8));
    memset(block, 7, 8);
    // The image takes over the malloc block, so the test must not free it, and may not touch it
    // after the release.
    ASSERT_TRUE(ZVGfxImageCreateWithRasterAndRelease({kZVGfxRasterFormatA8, 4, 2, 4, block}, image));
    EXPECT_TRUE(ZVGfxImageGetPixel(image, 3, 1, value));
    EXPECT_EQ(value, 7u);
    // Each alpha is 7, neither 0 nor 255.
    EXPECT_TRUE(ZVGfxImageHasPartialTransparency(image));
    ZVGfxImageRelease(image);

    // A null image is answered, not dereferenced: not valid, size 0, no lock, and a release that
    // does nothing.
    EXPECT_FALSE(ZVGfxImageIsValid(nullptr));
    EXPECT_EQ(ZVGfxImageGetSize(nullptr).x, 0);
    EXPECT_FALSE(ZVGfxImageLockRaster(nullptr, raster));
    ZVGfxImageRelease(nullptr);
}

TEST_F(GfxTest, RegionOperations)
{
    ZVGfxRegion *region, *other, *copy;
    ASSERT_TRUE(ZVGfxRegionCreate(region));
    int calls = 0;
    // The comma expression counts the call and then returns true. An empty region has no
    // rectangles, so the walk succeeds with no call made.
    EXPECT_TRUE(ZVGfxRegionIterate(
        region, [](void *context, const ZVGfxIntegerRectangle &) { return ++*static_cast<int *>(context), true; }, &calls));
    EXPECT_EQ(calls, 0);
    ZVGfxIntegerRectangle bounds = ZVGfxRegionGetBounds(region);
    EXPECT_EQ(bounds.width, 0);

    ZVGfxRegionSetRect(region, {0, 0, 10, 10});
    ZVGfxRegionAddRect(region, {5, 5, 10, 10});
    // The union is cut into horizontal bands wherever its spans change: rows 0 to 5 hold the first
    // square, 5 to 10 both, joined into x 0 to 15, and 10 to 15 the second. No pixel is listed
    // twice.
    EXPECT_EQ(RegionText(region), "0,0,10,5 0,5,15,5 5,10,10,5");
    bounds = ZVGfxRegionGetBounds(region);
    EXPECT_EQ(bounds.width, 15);
    EXPECT_EQ(bounds.height, 15);

    ASSERT_TRUE(ZVGfxRegionCopy(region, copy));
    ZVGfxRegionIntersectRect(copy, {0, 0, 8, 8});
    // Inside the 8 × 8 corner the first two bands have the same span, x 0 to 8, so they come back
    // as one rectangle.
    EXPECT_EQ(RegionText(copy), "0,0,8,8");
    ZVGfxRegionOffset(copy, 2, -1);
    EXPECT_EQ(RegionText(copy), "2,-1,8,8");
    ASSERT_TRUE(ZVGfxRegionCreate(other));
    ZVGfxRegionSetRect(other, {20, 20, 2, 2});
    ZVGfxRegionAddRegion(copy, other);
    // Adding a region and then intersecting with it leaves just that region, whatever the copy
    // held before.
    ZVGfxRegionIntersectRegion(copy, other);
    EXPECT_EQ(RegionText(copy), "20,20,2,2");
    ZVGfxRegionSetRegion(copy, region);
    EXPECT_EQ(RegionText(copy), RegionText(region));
    // A rectangle of width 0 covers nothing, so the intersection is empty.
    ZVGfxRegionIntersectRect(copy, {100, 100, 0, 5});
    EXPECT_TRUE(ZVGfxRegionIsEmpty(copy));
    // A null region on either side makes the call answer false.
    EXPECT_FALSE(ZVGfxRegionAddRect(nullptr, {0, 0, 1, 1}));
    EXPECT_FALSE(ZVGfxRegionAddRegion(region, nullptr));

    // The callback's false ends the walk and is the answer.
    calls = 0;
    EXPECT_FALSE(ZVGfxRegionIterate(
        region, [](void *context, const ZVGfxIntegerRectangle &) { return ++*static_cast<int *>(context), false; }, &calls));
    EXPECT_EQ(calls, 1);
    ZVGfxRegionDestroy(copy);
    ZVGfxRegionDestroy(other);
    ZVGfxRegionDestroy(region);
    ZVGfxRegionDestroy(nullptr);
}

TEST_F(GfxTest, RegionThroughTransforms)
{
    ZVGfxRegion *region, *mapped;
    ASSERT_TRUE(ZVGfxRegionCreate(region));
    // Two rectangles through a scale of 1.5: the union of their outward-rounded images.
    ZVGfxRegionSetRect(region, {1, 1, 3, 3});
    ZVGfxRegionAddRect(region, {10, 1, 1, 1});
    // For the first square 1 to 4 becomes 1.5 to 6, rounded outward to 1 to 6. For the second, x
    // 10 to 11 becomes 15 to 16.5, rounded to 15 to 17, and y 1 to 2 becomes 1.5 to 3, rounded to
    // 1 to 3. The band edge at y 3 comes from there.
    ASSERT_TRUE(ZVGfxRegionCopyWithTransform(region, ZVGfxTransformMakeScale(1.5f, 1.5f), mapped));
    EXPECT_EQ(RegionText(mapped), "1,1,5,2 15,1,2,2 1,3,5,3");
    ZVGfxRegionDestroy(mapped);

    // A square through 45° about its centre: the pixels whose centres the rotated square covers.
    ZVGfxRegionSetRect(region, {10, 10, 20, 20});
    // The right-hand transform acts first: the centre (20, 20) moves to the origin, the turn
    // happens there, and the outer translation moves it back.
    ZVGfxAffineTransform t = ZVGfxTransformConcat(
        ZVGfxTransformMakeTranslation(20, 20),
        ZVGfxTransformConcat(ZVGfxTransformMakeRotation(45), ZVGfxTransformMakeTranslation(-20, -20)));
    ASSERT_TRUE(ZVGfxRegionCopyWithTransform(region, t, mapped));
    // The script takes each pixel centre, at +0.5, and turns it into the square's own axes, where
    // inside means less than 10 from the centre on both. The corners reach 14.14 from the centre,
    // from about 5.86 to 34.14, so the 40 × 40 map holds the whole shape.
    std::vector<std::string> judged = RunPython(
        "import sys, numpy as np\n"
        "ys, xs = np.mgrid[0:40, 0:40] + 0.5\n"
        "c, s = np.cos(np.pi / 4), np.sin(np.pi / 4)\n"
        "u = c * (xs - 20) + s * (ys - 20); v = -s * (xs - 20) + c * (ys - 20)\n"
        "inside = (np.abs(u) < 10) & (np.abs(v) < 10)\n"
        "got = np.array([int(ch) for ch in sys.argv[1]]).reshape(40, 40).astype(bool)\n"
        "print(int((got != inside).sum()), int(inside.sum()))\n",
        {RegionPixels(mapped, 40, 40)});
    // The script prints one line with two numbers; anything else means it did not finish, and the
    // next line would read a missing element.
    ASSERT_EQ(judged.size(), 1u);
    // Only pixels whose centres lie on the square's edges may differ.
    int differ = 0, area = 0;
    sscanf(judged[0].c_str(), "%d %d", &differ, &area);
    EXPECT_LE(differ, 4);
    // The square's area is 400. This bound keeps the comparison from passing on two nearly empty
    // shapes.
    EXPECT_GT(area, 390);
    ZVGfxRegionDestroy(mapped);
    ZVGfxRegionDestroy(region);
}

TEST_F(GfxTest, RegionFromPath)
{
    ZVGfxPath *path;
    ASSERT_TRUE(ZVGfxPathCreate(path));
    ZVGfxPathAddRectangle(path, 0, 0, 10, 10);
    ZVGfxPathAddRectangle(path, 2, 2, 4, 4);
    ZVGfxRegion *region;
    ASSERT_TRUE(ZVGfxRegionCreate(region));
    // The third argument selects the fill rule: with 1 the doubly covered inner rectangle is a
    // hole, with 0 it is filled. The last argument clips, here to 8 × 8, so the rows beside the
    // hole keep x 0 to 2 and 6 to 8.
    ASSERT_TRUE(ZVGfxRegionSetPath(region, path, 1, {0, 0, 8, 8}));
    EXPECT_EQ(RegionText(region), "0,0,8,2 0,2,2,4 6,2,2,4 0,6,8,2");
    // Setting a path replaces what the region held. A clip larger than the path adds nothing to
    // it.
    ASSERT_TRUE(ZVGfxRegionSetPath(region, path, 0, {-5, -5, 300, 300}));
    EXPECT_EQ(RegionText(region), "0,0,10,10");
    ZVGfxRegionDestroy(region);
    ZVGfxPathRelease(path);
}

TEST_F(GfxTest, PathsFreezeAndFail)
{
    ZVGfxPath *path, *copy, *other;
    ASSERT_TRUE(ZVGfxPathCreate(path));
    EXPECT_TRUE(ZVGfxPathIsMutable(path));
    ZVGfxPathAddLine(path, 0, 0, 5, 5);

    // A copy of a mutable path is frozen; a copy of a frozen one is itself.
    ASSERT_TRUE(ZVGfxPathCopy(path, copy));
    EXPECT_NE(copy, path);
    EXPECT_FALSE(ZVGfxPathIsMutable(copy));
    ASSERT_TRUE(ZVGfxPathCopy(copy, other));
    EXPECT_EQ(other, copy);
    // The copy of a frozen path is a further reference to the same object, so it needs its own
    // release.
    ZVGfxPathRelease(other);

    // Building on a frozen path makes it invalid for good.
    ZVGfxPathLineTo(copy, 1, 1);
    EXPECT_FALSE(ZVGfxPathIsValid(copy));
    // An invalid path cannot be copied; the call fails and other is not used afterwards.
    EXPECT_FALSE(ZVGfxPathCopy(copy, other));
    // Adding an invalid path makes the receiving path invalid too, though that one was mutable and
    // good.
    ZVGfxPathAddPath(path, copy);
    EXPECT_FALSE(ZVGfxPathIsValid(path));
    ZVGfxPathRelease(copy);
    ZVGfxPathRelease(path);

    // Consuming copies: a lone mutable path is frozen in place; a shared one is copied.
    ASSERT_TRUE(ZVGfxPathCreate(path));
    // The call uses up the reference held in path. Both names now mean one object with one
    // reference, so path is not released separately.
    ASSERT_TRUE(ZVGfxPathCopyAndRelease(path, copy));
    EXPECT_EQ(copy, path);
    EXPECT_FALSE(ZVGfxPathIsMutable(copy));
    // The frozen path's reference is consumed here, and other is the only handle to go on with.
    ASSERT_TRUE(ZVGfxPathMutableCopyAndRelease(copy, other));
    EXPECT_TRUE(ZVGfxPathIsMutable(other));
    // The second reference makes the path shared, so it may not be frozen under its other holder.
    ZVGfxPathRetain(other);
    // One of the two references is consumed and a new frozen path is made. Each of copy and other
    // then has one reference left, released below.
    ASSERT_TRUE(ZVGfxPathCopyAndRelease(other, copy));
    EXPECT_NE(copy, other);
    EXPECT_FALSE(ZVGfxPathIsMutable(copy));
    EXPECT_TRUE(ZVGfxPathIsMutable(other));
    ZVGfxPathRelease(copy);
    ZVGfxPathRelease(other);
    ZVGfxPathRelease(nullptr);
}

TEST_F(GfxTest, PathShapes)
{
    // Writes each verb's letter and its end point, rounded to whole numbers, so curve control
    // points do not show in the text.
    auto points = [](ZVGfxPath *path) {
        std::string text;
        ZVGfxPathIterate(
            path,
            [](void *context, ZVGfxPathVerb verb, const ZVGfxPoint *p) {
                std::string &t = *static_cast<std::string *>(context);
                // Indexed by the verb's value, so the letters must stay in the order move, line,
                // cubic, close.
                static const char *kVerbs[] = {"M", "L", "C", "Z"};
                t += kVerbs[verb];
                // A cubic brings three points, of which index 2 is its end; a move or a line
                // brings one. Close has no point to read.
                int last = verb == kZVGfxPathVerbCubic ? 2 : 0;
                if (verb != kZVGfxPathVerbClose)
                    t += std::to_string(int(lroundf(p[last].x))) + "," + std::to_string(int(lroundf(p[last].y)));
                t += " ";
                return true;
            },
            &text);
        return text;
    };
    ZVGfxPath *path;
    // A segment on an empty path starts at the arc's start; on a path elsewhere it joins with a line.
    ASSERT_TRUE(ZVGfxPathCreate(path));
    // Centre (50, 50) and size 100 give a radius of 50, so the arc runs from (100, 50) at 0° to
    // (50, 100) at 90°.
    ZVGfxPathAddSegment(path, 50, 50, 100, 100, 0, 90);
    EXPECT_EQ(points(path), "M100,50 C50,100 Z ");
    ZVGfxPathMoveTo(path, 0, 0);
    // The arc starts at 180°, which is (0, 50). The current point is (0, 0), so a joining line
    // appears before the curve.
    ZVGfxPathAddSegment(path, 50, 50, 100, 100, 180, 270);
    EXPECT_EQ(points(path), "M100,50 C50,100 Z M0,0 L0,50 C50,0 Z ");
    ZVGfxPathRelease(path);

    ASSERT_TRUE(ZVGfxPathCreate(path));
    // Unlike the segment, the sector begins at the centre and closes back to it.
    ZVGfxPathAddSector(path, 50, 50, 100, 100, 0, 90);
    EXPECT_EQ(points(path), "M50,50 L100,50 C50,100 Z ");
    ZVGfxPathRelease(path);

    // A quadratic is stored as the cubic it equals; a line with no move starts at the origin.
    ASSERT_TRUE(ZVGfxPathCreate(path));
    ZVGfxPathLineTo(path, 3, 0);
    ZVGfxPathQuadraticTo(path, 6, 6, 9, 0);
    EXPECT_EQ(points(path), "M0,0 L3,0 C9,0 ");
    // The control points lie two thirds of the way from each end to the quadratic's control point
    // (6, 6). From (3, 0) that is (3 + 2, 0 + 4) = (5, 4), and from (9, 0) it is (9 - 2, 0 + 4) =
    // (7, 4).
    ZVGfxPathIterate(
        path,
        [](void *, ZVGfxPathVerb verb, const ZVGfxPoint *p) {
            if (verb == kZVGfxPathVerbCubic)
            {
                EXPECT_FLOAT_EQ(p[0].x, 5);
                EXPECT_FLOAT_EQ(p[0].y, 4);
                EXPECT_FLOAT_EQ(p[1].x, 7);
                EXPECT_FLOAT_EQ(p[1].y, 4);
            }
            return true;
        },
        nullptr);
    // The polygon closes its outline; the polyline, given the first two points, stays open.
    ZVGfxPoint polygon[3] = {{0, 0}, {4, 0}, {4, 4}};
    ZVGfxPathAddPolygon(path, polygon, 3);
    ZVGfxPathAddPolyline(path, polygon, 2);
    EXPECT_EQ(points(path), "M0,0 L3,0 C9,0 M0,0 L4,0 L4,4 Z M0,0 L4,0 ");
    // The curve's end at x 9 is the rightmost point, and the leftmost is x 0.
    ZVGfxRectangle bounds = ZVGfxPathGetBounds(path);
    EXPECT_FLOAT_EQ(bounds.width, 9);
    ZVGfxPathRelease(path);
}
