// The path rasteriser: shapes filled under both rules, in span and in row mode, compared pixel
// by pixel with Cairo's antialiased fill of the same paths; and the exact values and sink calls
// a few small shapes must give.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/foundation.h"
#include "tests/controls/path_coverage.h"

using pathcoverage::Path;

namespace
{
class PathRasterTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }
    void TearDown() override { ZVFoundationFinalize(); }
};

// A circle of four cubics.
Path Circle(double cx, double cy, double r)
{
    const double k = 0.5522847498 * r;
    Path p;
    p.M(cx + r, cy).C(cx + r, cy + k, cx + k, cy + r, cx, cy + r).C(cx - k, cy + r, cx - r, cy + k, cx - r, cy);
    p.C(cx - r, cy - k, cx - k, cy - r, cx, cy - r).C(cx + k, cy - r, cx + r, cy - k, cx + r, cy).Z();
    return p;
}

Path Star(double cx, double cy, double r)
{
    Path p;
    for (int k = 0; k < 5; k++)
    {
        double a = -M_PI / 2 + k * 4 * M_PI / 5;
        if (k == 0)
            p.M(cx + r * cos(a), cy + r * sin(a));
        else
            p.L(cx + r * cos(a), cy + r * sin(a));
    }
    return p.Z();
}

// A square inside one pixel, wound round three times: one cell takes every edge.
Path ThriceWound()
{
    Path p;
    p.M(10.05, 10.05);
    for (int k = 0; k < 3; k++)
        p.L(10.95, 10.05).L(10.95, 10.95).L(10.05, 10.95).L(10.05, 10.05);
    return p.Z();
}

struct FillCase
{
    const char *name;
    Path path;
    ZVRectangle clip;
    // Where edges cross, a pixel's coverage is the sum of its windings, not the area of the
    // covered part: the few pixels round each crossing may differ from Cairo by up to a quarter.
    int crossing_pixels = 0;
};

const ZVRectangle kClip = {0, 0, 32, 32};

std::vector<FillCase> FillCases()
{
    return {
        {"triangle", Path().M(3, 2).L(28.3, 9.7).L(8.6, 27.1).Z(), kClip},
        {"fractional rectangle", Path().M(2.25, 3.5).L(20.75, 3.5).L(20.75, 9.125).L(2.25, 9.125).Z(), kClip},
        {"star", Star(16, 16, 14), kClip, 10},
        {"circle", Circle(16.3, 15.7, 11.2), kClip},
        {"quadratic lens", Path().M(4, 16).Q(16, -4, 28, 16).Q(16, 36, 4, 16).Z(), kClip},
        {"overlapping squares", Path().M(2, 2).L(20, 2).L(20, 20).L(2, 20).Z().M(10.5, 10.5).L(29, 10.5).L(29, 29).L(10.5, 29).Z(),
         kClip},
        {"opposite squares", Path().M(2, 2).L(20, 2).L(20, 20).L(2, 20).Z().M(10.5, 10.5).L(10.5, 29).L(29, 29).L(29, 10.5).Z(),
         kClip},
        {"partly left of the clip", Path().M(1, 4).L(25.5, 6).L(3, 28).Z(), {10, 0, 22, 32}},
        {"partly right of and below the clip", Path().M(5, 4).L(45.5, 16).L(12, 50).Z(), kClip},
        {"clip away from the origin", Circle(-90, 40, 12), {-104, 26, 30, 30}},
        {"thin sliver", Path().M(2, 2).L(30, 3).L(30, 3.25).Z(), kClip},
        {"spiral of contours", Circle(16, 16, 12).M(16, 8).L(24, 16).L(16, 24).L(8, 16).Z(), kClip},
        // Beyond the cells' 16-bit range: clipped at +/-32,767 pixels, the rest still correct.
        {"far beyond the cells' range", Path().M(-60000, 4).L(30.5, 4).L(30.5, 20.25).L(-60000, 20.25).Z(), kClip},
        {"far above and below", Path().M(4.5, -70000).L(12.25, -70000).L(27.75, 70000).L(4.5, 70000).Z(), kClip},
        {"far to the right", Path().M(4.5, 2).L(90000, 2).L(90000, 30).L(4.5, 30).Z(), kClip},
        {"steep far edge", Path().M(5, 2).L(50000, 100000).L(-50000, 100000).Z(), kClip},
    };
}

TEST_F(PathRasterTest, CoverageMatchesCairosFillUnderBothRules)
{
    for (const FillCase &c : FillCases())
        for (bool even_odd : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (even_odd ? " (even-odd)" : " (non-zero)"));
            ZVShapePath *path = c.path.Make();
            ASSERT_NE(path, nullptr);
            pathcoverage::Image mine;
            std::string why;
            ASSERT_TRUE(pathcoverage::Engine(
                c.clip, [&](ZVRasterSpanSink *sink) { ZVShapePathFill(path, sink, c.clip, even_odd); }, mine, why))
                << why;
            ZVShapePathRelease(path);
            pathcoverage::Image judge = pathcoverage::Judge(c.clip, [&](cairo_t *cr, double ox, double oy) {
                c.path.Trace(cr, ox, oy);
                cairo_set_fill_rule(cr, even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
                cairo_fill(cr);
            });
            int over, far;
            int worst = pathcoverage::Compare(mine, judge, 8, over);
            pathcoverage::Compare(mine, judge, 64, far);
            EXPECT_LE(over, c.crossing_pixels) << "worst difference " << worst;
            EXPECT_EQ(far, 0) << "worst difference " << worst;
            EXPECT_GT(pathcoverage::Sum(judge), 0);
            if (c.crossing_pixels == 0)
                EXPECT_NEAR(pathcoverage::Sum(mine), pathcoverage::Sum(judge), 4 + pathcoverage::Sum(judge) / 200);
        }
}

// The comparison itself sees a wrong fill rule and a shape moved by a quarter pixel.
TEST_F(PathRasterTest, TheComparisonSeesAWrongRuleAndAShiftedShape)
{
    Path star = Star(16, 16, 14), moved = Star(16.25, 16, 14);
    pathcoverage::Image mine;
    std::string why;
    ZVShapePath *path = star.Make();
    ASSERT_TRUE(pathcoverage::Engine(kClip, [&](ZVRasterSpanSink *sink) { ZVShapePathFill(path, sink, kClip, true); },
                                     mine, why));
    ZVShapePathRelease(path);
    for (const Path *p : {&star, &moved})
    {
        pathcoverage::Image judge = pathcoverage::Judge(kClip, [&](cairo_t *cr, double ox, double oy) {
            p->Trace(cr, ox, oy);
            cairo_set_fill_rule(cr, p == &star ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
            cairo_fill(cr);
        });
        int over;
        pathcoverage::Compare(mine, judge, 8, over);
        EXPECT_GT(over, 10);
    }
}

struct PixelCase
{
    const char *name;
    Path path;
    bool even_odd;
    int x, y, coverage; // the one pixel with coverage
};

TEST_F(PathRasterTest, SmallShapesGiveExactCoverage)
{
    const PixelCase cases[] = {
        {"unit square", Path().M(10, 10).L(11, 10).L(11, 11).L(10, 11).Z(), false, 10, 10, 255},
        {"unit square, even-odd", Path().M(10, 10).L(11, 10).L(11, 11).L(10, 11).Z(), true, 10, 10, 255},
        {"half a pixel", Path().M(10, 10).L(10.5, 10).L(10.5, 11).L(10, 11).Z(), false, 10, 10, 128},
        {"unit square drawn backwards", Path().M(10, 10).L(10, 11).L(11, 11).L(11, 10).Z(), false, 10, 10, 255},
        {"two squares over each other", Path().M(3, 4).L(4, 4).L(4, 5).L(3, 5).Z().M(3, 4).L(4, 4).L(4, 5).L(3, 5).Z(),
         false, 3, 4, 255},
        {"two squares over each other, even-odd",
         Path().M(3, 4).L(4, 4).L(4, 5).L(3, 5).Z().M(3, 4).L(4, 4).L(4, 5).L(3, 5).Z(), true, 3, 4, 0},
        // Every edge of three turns lands in one cell: 2.46 pixels of area, beyond 16 bits; the
        // non-zero rule saturates, the even-odd rule folds it to 0.46.
        {"wound three times in one pixel", ThriceWound(), false, 10, 10, 255},
        {"wound three times in one pixel, even-odd", ThriceWound(), true, 10, 10, 119},
        {"a cubic on its chord", Path().M(10, 10).C(10.25, 10, 10.75, 10, 11, 10).L(11, 11).L(10, 11).Z(), false, 10,
         10, 255},
    };
    for (const PixelCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        ZVShapePath *path = c.path.Make();
        pathcoverage::Image image;
        std::string why;
        ASSERT_TRUE(pathcoverage::Engine(
            kClip, [&](ZVRasterSpanSink *sink) { ZVShapePathFill(path, sink, kClip, c.even_odd); }, image, why))
            << why;
        ZVShapePathRelease(path);
        EXPECT_EQ(image.at(c.x, c.y), c.coverage);
        EXPECT_EQ(pathcoverage::Sum(image), c.coverage);
    }
}

TEST_F(PathRasterTest, ACubicOnItsChordFlattensToTheChord)
{
    ZVShapePath *path = Path().M(10, 10).C(13, 10, 17, 10, 20, 10).L(20, 20).Z().Make();
    ZVRasterPolygonSet set;
    ASSERT_TRUE(ZVRasterFlatten(path, set));
    ZVShapePathRelease(path);
    ASSERT_EQ(set.counts.count, 1u);
    EXPECT_EQ(set.counts.data[0], 4); // start, chord end, corner, start again
    EXPECT_EQ(set.points.data[2], 20 * 256);
    EXPECT_EQ(set.points.data[6], 10 * 256);
    ZVRasterPolygonSetFree(set);
}

TEST_F(PathRasterTest, ContoursOfTwoPointsOrFewerDrawNothing)
{
    ZVShapePath *path = Path().M(2, 2).L(20, 20).M(5, 5).M(8, 3).L(8, 3).L(30, 3).Make();
    ZVRasterPolygonSet set;
    ASSERT_TRUE(ZVRasterFlatten(path, set));
    EXPECT_EQ(set.counts.count, 0u);
    EXPECT_EQ(set.points.count, 0u);
    ZVRasterPolygonSetFree(set);
    pathcoverage::Image image;
    std::string why;
    ASSERT_TRUE(pathcoverage::Engine(kClip, [&](ZVRasterSpanSink *sink) { ZVShapePathFill(path, sink, kClip, false); },
                                     image, why));
    EXPECT_EQ(pathcoverage::Sum(image), 0);
    EXPECT_EQ(image.advances, 0);
    ZVShapePathRelease(path);
    // A null path calls nothing at all.
    pathcoverage::Image none = pathcoverage::Blank(kClip);
    pathcoverage::Sink sink(&none, false);
    ZVShapePathFill(nullptr, &sink, kClip, false);
    EXPECT_EQ(none.begins + none.ends, 0);
}

// Rows without cells are skipped: one advance per row that has cells, each counted from the
// previous one, and begin and end once.
TEST_F(PathRasterTest, EmptyRowsAreSkippedWithOneAdvance)
{
    ZVShapePath *path = Path().M(2, 3).L(9, 3).L(9, 5).L(2, 5).Z().M(4, 20).L(8, 20).L(8, 21).L(4, 21).Z().Make();
    pathcoverage::Image image;
    std::string why;
    ASSERT_TRUE(pathcoverage::Engine(kClip, [&](ZVRasterSpanSink *sink) { ZVShapePathFill(path, sink, kClip, false); },
                                     image, why));
    ZVShapePathRelease(path);
    EXPECT_EQ(image.begins, 1);
    EXPECT_EQ(image.ends, 1);
    EXPECT_EQ(image.advances, 3); // rows 3, 4 and 20
    EXPECT_EQ(pathcoverage::Sum(image), (7 * 2 + 4) * 255);
}

// A shape that needs far more than the initial cells is drawn whole, and the buffer is trimmed
// back afterwards.
TEST_F(PathRasterTest, ALargeShapeGrowsTheCellsAndTrimsThemAfter)
{
    Path big = Circle(16, 6000, 5990);
    ZVShapePath *path = big.Make();
    pathcoverage::Image mine;
    std::string why;
    ASSERT_TRUE(pathcoverage::Engine(kClip, [&](ZVRasterSpanSink *sink) { ZVShapePathFill(path, sink, kClip, false); },
                                     mine, why));
    ZVShapePathRelease(path);
    EXPECT_EQ(__ZVRasterCellCapacity(), 8192u);
    pathcoverage::Image judge = pathcoverage::Judge(kClip, [&](cairo_t *cr, double ox, double oy) {
        big.Trace(cr, ox, oy);
        cairo_fill(cr);
    });
    int over;
    int worst = pathcoverage::Compare(mine, judge, 8, over);
    EXPECT_EQ(over, 0) << worst;
}
} // namespace
