// The path stroker: its outlines, filled by the rasteriser, compared pixel by pixel with Cairo's
// stroke of the same path in the same style (width, cap, join, miter limit, dashes), and the
// shapes a few strokes must have.
#include <gtest/gtest.h>

#include <cmath>

#include "controls/graphic/path_stroke.h"
#include "foundation/foundation.h"
#include "tests/controls/path_coverage.h"

using pathcoverage::Path;

namespace
{
class PathStrokeTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }
    void TearDown() override { ZVFoundationFinalize(); }
};

const ZVRectangle kClip = {0, 0, 40, 40};

struct Style
{
    uint32_t width;
    uint16_t cap;
    uint16_t join;
    double miter_limit;
    std::vector<uint32_t> dashes;
};

ZVStrokeStyle Engine(const Style &s)
{
    ZVStrokeStyle style;
    style.width = s.width;
    style.cap = s.cap;
    style.join = s.join;
    style.miter_limit = s.miter_limit;
    style.dash_mode = s.dashes.empty() ? 0 : 1;
    style.dash_count = uint16_t(s.dashes.size());
    style.dashes = s.dashes.empty() ? nullptr : s.dashes.data();
    return style;
}

pathcoverage::Image Stroke(const Path &p, const Style &s, const ZVRectangle &clip = kClip)
{
    ZVShapePath *path = p.Make();
    ZVStrokeStyle style = Engine(s);
    pathcoverage::Image image;
    std::string why;
    EXPECT_TRUE(pathcoverage::Engine(
        clip, [&](ZVRasterSpanSink *sink) { ZVShapePathStroke(path, sink, clip, style); }, image, why))
        << why;
    EXPECT_EQ(style.width, s.width); // the style is left as it was given
    ZVShapePathRelease(path);
    return image;
}

// Cairo's stroke of the same path; cairo_width and cairo_dashes where they differ on purpose.
pathcoverage::Image CairoStroke(const Path &p, const Style &s, double width, const std::vector<double> &dashes,
                                const ZVRectangle &clip = kClip)
{
    return pathcoverage::Judge(clip, [&](cairo_t *cr, double ox, double oy) {
        p.Trace(cr, ox, oy);
        cairo_set_line_width(cr, width);
        cairo_set_line_cap(cr, (s.cap & 3) == kZVStrokeCapRound    ? CAIRO_LINE_CAP_ROUND
                               : (s.cap & 3) == kZVStrokeCapSquare ? CAIRO_LINE_CAP_SQUARE
                                                                   : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, s.join == kZVStrokeJoinRound   ? CAIRO_LINE_JOIN_ROUND
                                : s.join == kZVStrokeJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                                               : CAIRO_LINE_JOIN_MITER);
        cairo_set_miter_limit(cr, s.miter_limit);
        if (!dashes.empty())
            cairo_set_dash(cr, dashes.data(), int(dashes.size()), 0);
        cairo_stroke(cr);
    });
}

pathcoverage::Image CairoStroke(const Path &p, const Style &s, const ZVRectangle &clip = kClip)
{
    std::vector<double> dashes(s.dashes.begin(), s.dashes.end());
    return CairoStroke(p, s, s.width, dashes, clip);
}

Path Zigzag() { return Path().M(4, 30).L(12, 8).L(20, 30).L(28, 8).L(36, 30); }
Path RightAngle() { return Path().M(6, 30).L(30, 30).L(30, 6); }
Path Curve() { return Path().M(4, 34).C(8, -4, 32, -4, 36, 34); }
Path Triangle() { return Path().M(6, 34).L(34, 30).L(18, 5).Z(); }

struct StrokeCase
{
    const char *name;
    Path path;
    Style style;
    // Round caps and joins are polygons with a step of 2 / width radians, which cut inside
    // Cairo's arcs by up to a sixteenth of a pixel at width 4.
    int tolerance = 8;
    // Where a sharp join folds the inner side of the outline over itself, part of a pixel is
    // covered twice and the sweep counts it twice: the pixels beside such joins may be off by
    // up to 0.4 of full coverage.
    int fold_pixels = 0;
};

std::vector<StrokeCase> StrokeCases()
{
    const uint16_t butt = kZVStrokeCapButt, round = kZVStrokeCapRound, square = kZVStrokeCapSquare;
    const uint16_t miter = kZVStrokeJoinMiter, bevel = kZVStrokeJoinBevel, rjoin = kZVStrokeJoinRound;
    return {
        {"diagonal, butt caps", Path().M(5, 7).L(33, 31), {5, butt, miter, 10, {}}},
        {"diagonal, square caps", Path().M(7, 7).L(30, 29), {5, square, miter, 10, {}}},
        {"diagonal, round caps", Path().M(7, 7).L(30, 29), {6, round, miter, 10, {}}, 20},
        {"zigzag, miter joins", Zigzag(), {3, butt, miter, 10, {}}, 8, 6},
        {"zigzag, miter beyond its limit", Zigzag(), {3, butt, miter, 2, {}}, 8, 6},
        {"zigzag, bevel joins", Zigzag(), {3, butt, bevel, 10, {}}, 8, 6},
        {"zigzag, round joins", Zigzag(), {4, round, rjoin, 10, {}}, 20, 6},
        {"right angle, miter", RightAngle(), {6, butt, miter, 10, {}}},
        {"right angle, miter limit 1.2", RightAngle(), {6, butt, miter, 1.2, {}}},
        {"right angle the other way", Path().M(30, 6).L(30, 30).L(6, 30), {6, square, miter, 10, {}}},
        {"closed triangle, miter", Triangle(), {4, butt, miter, 10, {}}, 8, 6},
        {"closed triangle, round", Triangle(), {4, butt, rjoin, 10, {}}, 20, 6},
        {"closed triangle drawn backwards", Path().M(18, 5).L(34, 30).L(6, 34).Z(), {3, butt, bevel, 10, {}}, 8, 6},
        {"cubic", Curve(), {3, butt, miter, 10, {}}},
        {"cubic, wide with round caps", Curve(), {8, round, rjoin, 10, {}}, 12},
        {"quadratic", Path().M(4, 34).Q(20, -20, 36, 34), {2, square, bevel, 10, {}}},
        {"two sub-paths", Path().M(4, 6).L(36, 8).M(4, 20).L(36, 34), {3, square, miter, 10, {}}},
        {"dashes on a zigzag", Zigzag(), {3, butt, miter, 10, {6, 3}}, 8, 8},
        {"dashes with square caps", Path().M(3, 12).L(37, 12).L(37, 30), {3, square, miter, 10, {5, 4}}, 8, 2},
        // Dash ends along a curve are measured along its chords in whole 1/256 pixels and
        // drift from Cairo's by up to a tenth of a pixel.
        {"dashes on a curve", Curve(), {3, butt, bevel, 10, {7, 2, 1, 2}}, 28, 2},
        {"dots", Path().M(4, 20).L(36, 20), {4, round, rjoin, 10, {0, 4}}, 20},
        {"dashes restart at every move", Path().M(4, 6).L(36, 6).M(4, 20).L(36, 20), {3, butt, miter, 10, {9, 3}}},
        // Widths whose 1/256 pixel value would not fit in 16 bits.
        {"a stroke 300 pixels wide", Path().M(-400, -140).L(400, -130), {300, butt, miter, 10, {}}},
        {"a stroke 256 pixels wide", Path().M(-300, 150).L(20, -110), {256, butt, miter, 10, {}}},
    };
}

TEST_F(PathStrokeTest, OutlinesMatchCairosStrokes)
{
    for (const StrokeCase &c : StrokeCases())
    {
        SCOPED_TRACE(c.name);
        pathcoverage::Image mine = Stroke(c.path, c.style), judge = CairoStroke(c.path, c.style);
        int over, far;
        int worst = pathcoverage::Compare(mine, judge, c.tolerance, over);
        pathcoverage::Compare(mine, judge, 100, far);
        EXPECT_LE(over, c.fold_pixels) << "worst difference " << worst;
        EXPECT_EQ(far, 0) << "worst difference " << worst;
        EXPECT_GT(pathcoverage::Sum(judge), 0);
        EXPECT_NEAR(pathcoverage::Sum(mine), pathcoverage::Sum(judge), 255 + pathcoverage::Sum(judge) * c.tolerance / 400);
    }
}

// The comparison tells the styles apart: a miter from a bevel, butt from square caps, a dashed
// stroke from a solid one, and a width of 4 from 5.
TEST_F(PathStrokeTest, TheComparisonTellsStylesApart)
{
    struct Pair
    {
        Path path;
        Style mine, other;
    };
    const Pair pairs[] = {
        {RightAngle(), {6, kZVStrokeCapButt, kZVStrokeJoinMiter, 10, {}}, {6, kZVStrokeCapButt, kZVStrokeJoinBevel, 10, {}}},
        {Path().M(6, 20).L(34, 20), {4, kZVStrokeCapButt, 0, 10, {}}, {4, kZVStrokeCapSquare, 0, 10, {}}},
        {Zigzag(), {3, kZVStrokeCapButt, 1, 10, {6, 3}}, {3, kZVStrokeCapButt, 1, 10, {}}},
        {Curve(), {4, kZVStrokeCapButt, 1, 10, {}}, {5, kZVStrokeCapButt, 1, 10, {}}},
    };
    for (const Pair &p : pairs)
    {
        int over;
        pathcoverage::Compare(Stroke(p.path, p.mine), CairoStroke(p.path, p.other), 8, over);
        EXPECT_GT(over, 4);
    }
}

TEST_F(PathStrokeTest, AHorizontalSegmentIsItsRectangle)
{
    struct Case
    {
        uint16_t cap;
        int left, right; // the columns covered
    };
    const Case cases[] = {{kZVStrokeCapButt, 10, 29}, {kZVStrokeCapSquare, 8, 31}};
    for (const Case &c : cases)
    {
        pathcoverage::Image image = Stroke(Path().M(10, 20).L(30, 20), {4, c.cap, kZVStrokeJoinMiter, 10, {}});
        for (int y = 0; y < kClip.height; y++)
            for (int x = 0; x < kClip.width; x++)
                EXPECT_EQ(image.at(x, y), (x >= c.left && x <= c.right && y >= 18 && y < 22) ? 255 : 0)
                    << x << "," << y;
    }
}

// A closed outline is two outlines, so its inside stays empty; collinear segments join without
// a notch.
TEST_F(PathStrokeTest, ClosedShapesAreHollowAndCollinearJoinsHaveNoNotch)
{
    pathcoverage::Image triangle = Stroke(Triangle(), {3, kZVStrokeCapButt, kZVStrokeJoinMiter, 10, {}});
    EXPECT_EQ(triangle.at(19, 24), 0);
    EXPECT_EQ(triangle.at(18, 5), 255);
    for (uint16_t join : {kZVStrokeJoinBevel, kZVStrokeJoinRound, kZVStrokeJoinMiter})
    {
        pathcoverage::Image line = Stroke(Path().M(5, 20).L(20, 20).L(35, 20), {4, kZVStrokeCapButt, join, 10, {}});
        for (int x = 5; x < 35; x++)
            EXPECT_EQ(line.at(x, 18) + line.at(x, 21), 510) << join << " at " << x;
    }
}

// The end-arrow bit makes only the end butt: the start half matches Cairo's round caps, the end
// half its butt caps; the start-arrow bit the other way round.
TEST_F(PathStrokeTest, ArrowBitsMakeOneCapButt)
{
    Path line = Path().M(8, 20).L(32, 20);
    struct Case
    {
        uint16_t bit;
        uint16_t left_cap, right_cap;
    };
    const Case cases[] = {{kZVStrokeCapEndButt, kZVStrokeCapRound, kZVStrokeCapButt},
                          {kZVStrokeCapStartButt, kZVStrokeCapButt, kZVStrokeCapRound}};
    for (const Case &c : cases)
    {
        pathcoverage::Image mine = Stroke(line, {8, uint16_t(kZVStrokeCapRound | c.bit), kZVStrokeJoinRound, 10, {}});
        pathcoverage::Image left = CairoStroke(line, {8, c.left_cap, 0, 10, {}});
        pathcoverage::Image right = CairoStroke(line, {8, c.right_cap, 0, 10, {}});
        int far = 0;
        for (int y = 0; y < kClip.height; y++)
            for (int x = 0; x < kClip.width; x++)
            {
                const pathcoverage::Image &judge = x < 20 ? left : right;
                far += std::abs(mine.at(x, y) - judge.at(x, y)) > 16 ? 1 : 0;
            }
        EXPECT_EQ(far, 0) << c.bit;
        EXPECT_GT(pathcoverage::Sum(c.bit == kZVStrokeCapEndButt ? left : right),
                  pathcoverage::Sum(c.bit == kZVStrokeCapEndButt ? right : left));
    }
    // Dashed strokes ignore the bits.
    pathcoverage::Image dashed =
        Stroke(line, {8, uint16_t(kZVStrokeCapRound | kZVStrokeCapEndButt), 0, 10, {30, 2}});
    EXPECT_GT(dashed.at(35, 20), 0);
}

// A dash that runs across a vertex keeps its join; a vertex inside a gap gets none.
TEST_F(PathStrokeTest, JoinsOnlyWhereTheDashIsOn)
{
    Path corner = Path().M(6, 30).L(30, 30).L(30, 6);
    Style across = {6, kZVStrokeCapButt, kZVStrokeJoinMiter, 10, {30, 4}};
    Style gap = {6, kZVStrokeCapButt, kZVStrokeJoinMiter, 10, {20, 8}};
    EXPECT_EQ(Stroke(corner, across).at(32, 32), 255); // the miter's corner
    pathcoverage::Image inside = Stroke(corner, gap);
    for (int y = 26; y < 34; y++)
        for (int x = 26; x < 34; x++)
            EXPECT_EQ(inside.at(x, y), 0) << x << "," << y;
}

// Width 0 strokes a one-pixel hairline, dashes of no length stroke solid, and a cap of 0 is
// refused and draws nothing.
TEST_F(PathStrokeTest, DegenerateStylesStrokeSoundly)
{
    Path zig = Zigzag();
    struct Case
    {
        const char *name;
        Style style;
        double cairo_width;
        std::vector<double> cairo_dashes;
        int tolerance = 20;
    };
    const Case cases[] = {
        {"width 0", {0, kZVStrokeCapButt, kZVStrokeJoinMiter, 10, {}}, 1, {}},
        // At one pixel the round step is 2 radians: caps and joins are two-sided polygons.
        {"width 0, round", {0, kZVStrokeCapRound, kZVStrokeJoinRound, 10, {}}, 1, {}, 48},
        {"dashes of no length", {3, kZVStrokeCapButt, kZVStrokeJoinMiter, 10, {0, 0}}, 3, {}},
        {"one dash of no length", {3, kZVStrokeCapButt, kZVStrokeJoinBevel, 10, {0}}, 3, {}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        pathcoverage::Image mine = Stroke(zig, c.style), judge = CairoStroke(zig, c.style, c.cairo_width, c.cairo_dashes);
        int over, far;
        int worst = pathcoverage::Compare(mine, judge, c.tolerance, over);
        pathcoverage::Compare(mine, judge, 100, far);
        EXPECT_LE(over, 6) << worst; // the zigzag's folded joins, as above
        EXPECT_EQ(far, 0) << worst;
        EXPECT_GT(pathcoverage::Sum(mine), 0);
    }
    pathcoverage::Image none = Stroke(zig, {3, 0, kZVStrokeJoinMiter, 10, {}});
    EXPECT_EQ(pathcoverage::Sum(none), 0);
    EXPECT_EQ(none.begins, 0);
    ZVRasterPolygonSet set;
    ZVShapePath *path = zig.Make();
    ZVStrokeStyle refused = Engine({3, 0, kZVStrokeJoinMiter, 10, {}});
    EXPECT_FALSE(ZVRasterStroke(path, refused, set));
    ZVShapePathRelease(path);
}
} // namespace
