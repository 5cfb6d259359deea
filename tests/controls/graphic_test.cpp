// Graphics on cards: their properties from scripts (styles, angles, sizes clamped, points,
// dashes), proportional resizing, the hit test, the record in the stack file with its extended
// section, and drawings of every style compared with a capture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/controls_install.h"
#include "stacks/control.h"
#include "stacks/control_draw.h"
#include "controls/graphic/graphic.h"
#include "controls/graphic/graphic_edit.h"
#include "controls/graphic/shape_path.h"
#include "graphics/gfx/gfx.h"
#include "graphics/screen_context.h"
#include "engine/engine.h"
#include "objects/object_appearance.h"
#include "stacks/stack_file.h"
#include "script/utilities.h"
#include "stacks/stack_fixture.h"
#include "support/picture_judge.h"
#include "support/python_judge.h"

using namespace stacktest;

namespace
{
// Exercises graphics on a one-card stack, mostly through scripts: Add places a graphic on the
// card, Run executes statements and returns what they put, and tables pair such statements with
// the expected text. The rows of a table usually share one graphic and run in order, so a row may
// rely on what earlier rows set. Other tests call the resize, hit and mouse methods directly and
// read the outcome back with Run. Write and Read carry the stack through its file format in
// memory, and the shape path tests use the path builders alone, without a stack.
class GraphicTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    ZVCard *card = nullptr;

    void SetUp() override
    {
        StackFixture::SetUp();
        InstallScriptServices();
        ZVControlsInitialize();
        ZVEngineUtilitiesInitialize();
        stack = MakeStack<ListeningStack>("Main", 1);
        card = ZVStackGetCardByNumber(stack, 1);
        // The test scripts say graphic "G" without naming a stack, so the stack under test is made
        // the default one. This comes last, once the script services, the controls and the stack
        // itself exist.
        ZVDefaultStack = stack;
    }

    // The id has to be set before the two links are made: the stack receives the graphic itself,
    // while the card records only its id. The returned pointer is for direct calls; scripts find
    // the same graphic by its name.
    ZVGraphic *Add(const char *name, ZVRectangle rect)
    {
        ZVGraphic *g = new ZVGraphic();
        g->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(g, name);
        g->rect = rect;
        ZVStackAppendControl(stack, g);
        EXPECT_TRUE(ZVCardAppendRefId(card, g->id));
        return g;
    }

    // Runs the statements inside a test handler with a try block round them. A script error skips
    // the remaining statements and yields "error " with the first item of the error's first line,
    // so a row expecting "error 233" checks the error number. Variables that are not declared
    // global start afresh in each call, while the graphics keep what earlier calls set.
    std::string Run(const std::string &body)
    {
        return RunStackTest(stack, "on test\ntry\n" + body + "\ncatch e\nput \"error \" & item 1 of line 1 of e\nend try\nend test\n");
    }

    // Returns the stack file as bytes. They are copied into the vector before the stream is
    // released, because the handle points into memory that the stream holds. The file version is
    // no parameter: it follows the global ZVStackFileVersion, which a caller sets beforehand.
    std::vector<uint8_t> Write(ZVStack *which)
    {
        ZVStreamHandle *out = ZVMemoryStreamCreateEmpty();
        EXPECT_EQ(ZVStackFileWrite(which, out), kZVIOStatusNormal);
        std::vector<uint8_t> bytes(static_cast<const uint8_t *>(out->GetNativeHandle()),
                                   static_cast<const uint8_t *>(out->GetNativeHandle()) + out->GetLength());
        ZVStreamRelease(out);
        return bytes;
    }
    // Gives null when no stack came out, after recording the failed expectation, so callers assert
    // on the result before using it. A loaded stack is entered in the fixture's list of stacks,
    // like one the fixture made.
    ZVStack *Read(const std::vector<uint8_t> &bytes)
    {
        ZVStreamHandle *in = ZVMemoryStreamCreate(bytes.data(), uint32_t(bytes.size()));
        ZVStack *loaded = nullptr;
        EXPECT_EQ(ZVStackFileRead(in, nullptr, loaded), kZVIOStatusNormal);
        ZVStreamRelease(in);
        if (loaded != nullptr)
            made.push_back(loaded);
        return loaded;
    }
};

// One row of a script table: the statements given to Run, and the whole text they must put,
// compared exactly.
struct Case
{
    const char *body;
    const char *expected;
};

TEST_F(GraphicTest, PropertiesReadAndSetFromScripts)
{
    Add("G", {10, 10, 100, 60});
    // The order of these rows matters. A line size of 1 turns the "text" style back into
    // "rectangle"; "4,256" is refused, and the next row shows that the dashes "4,2" survived it.
    // An angle of -90 is kept as 270 and moves the start angle of an oval, whereas on a regular
    // polygon the angle of 45 leaves the start angle at 270. Filling the open line once it is a
    // polygon adds its first point again at the end.
    const Case cases[] = {
        {"put the style of graphic \"G\" && the linesize of graphic \"G\" && the filled of graphic \"G\"", "rectangle 1 false"},
        {"put the capstyle of graphic \"G\" && the joinstyle of graphic \"G\" && the fillrule of graphic \"G\"", "round round none"},
        {"set the style of graphic \"G\" to \"text\"\nput the style of graphic \"G\"", "text"},
        {"set the linesize of graphic \"G\" to 1\nput the style of graphic \"G\"", "rectangle"},
        {"set the style of graphic \"G\" to \"arc\"\nput the style of graphic \"G\" && the arcangle of graphic \"G\"", "oval 90"},
        {"set the angle of graphic \"G\" to -90\nput the angle of graphic \"G\" && the startangle of graphic \"G\"", "270 270"},
        {"set the arcangle of graphic \"G\" to 400\nput the arcangle of graphic \"G\"", "360"},
        {"set the style of graphic \"G\" to \"regular\"\nset the angle of graphic \"G\" to 45\n"
         "put the angle of graphic \"G\" && the startangle of graphic \"G\"",
         "45 270"},
        {"set the polysides of graphic \"G\" to 1\nput the polysides of graphic \"G\"", "3"},
        {"set the miterlimit of graphic \"G\" to 0.5\nput the miterlimit of graphic \"G\"", "1"},
        {"set the linesize of graphic \"G\" to -4\nput the linesize of graphic \"G\"", "0"},
        {"set the arrowsize of graphic \"G\" to -2\nput the arrowsize of graphic \"G\"", "0"},
        {"set the roundradius of graphic \"G\" to -2\nput the roundradius of graphic \"G\"", "0"},
        {"set the markerlinesize of graphic \"G\" to -7\nput the markerlinesize of graphic \"G\"", "0"},
        {"set the dashes of graphic \"G\" to \"4,2\"\nput the dashes of graphic \"G\"", "4,2"},
        {"set the dashes of graphic \"G\" to \"4,256\"", "error 233"},
        {"put the dashes of graphic \"G\"", "4,2"},
        {"set the dashes of graphic \"G\" to \"0,0\"\nput the dashes of graphic \"G\" & \"|\"", "|"},
        {"set the capstyle of graphic \"G\" to \"square\"\nput the capstyle of graphic \"G\" && the roundends of graphic \"G\"",
         "square false"},
        {"set the joinstyle of graphic \"G\" to \"miter\"\nput the joinstyle of graphic \"G\"", "miter"},
        {"set the fillrule of graphic \"G\" to \"evenodd\"\nput the fillrule of graphic \"G\"", "evenodd"},
        {"put the label of graphic \"G\" & \"|\" & the effective label of graphic \"G\"", "|G"},
        {"set the label of graphic \"G\" to \"Hi\"\nput the label of graphic \"G\"", "Hi"},
        {"set the style of graphic \"G\" to \"line\"\nset the linesize of graphic \"G\" to 1\n"
         "set the points of graphic \"G\" to \"10,10\" & return & \"50,30\"\n"
         "put the points of graphic \"G\" & \"/\" & the rect of graphic \"G\"",
         "10,10\n50,30/8,8,52,32"},
        {"put the relativepoints of graphic \"G\"", "0,0\n40,20"},
        {"set the style of graphic \"G\" to \"polygon\"\nset the filled of graphic \"G\" to true\n"
         "put the points of graphic \"G\"",
         "10,10\n50,30\n10,10"},
        {"set the style of graphic \"G\" to \"oval\"\nput the points of graphic \"G\" & \"|\"", "|"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
}

// The effective points of every style (the outline it draws) and the label as UTF-16.
TEST_F(GraphicTest, EffectiveFormsAndUnicodeLabels)
{
    Add("E", {10, 20, 40, 30});
    Add("F", {0, 0, 20, 20});
    // Only styles built from points report points; the others report an outline through the
    // effective form alone. The filled quarter of the oval ends at 29,34, near the middle of the
    // box, because a filled arc is a wedge. UTF-16 is expected low byte first, so "Hi" is 4 bytes
    // starting 72 0. With its label emptied, F has an effective label of 2 bytes, its one-letter
    // name, while the label itself has length 0.
    const Case cases[] = {
        {"put the effective points of graphic \"E\" & \"|\" & the points of graphic \"E\"", "10,20\n50,20\n50,50\n10,50|"},
        {"put the effective relativepoints of graphic \"E\"", "-1,-1\n39,-1\n39,29\n-1,29"},
        {"set the style of graphic \"E\" to \"oval\"\n"
         "put (the number of lines of the effective points of graphic \"E\" > 50) && (the points of graphic \"E\" is empty)",
         "true true"},
        {"put line 1 of the effective points of graphic \"E\" && line -1 of the effective points of graphic \"E\"",
         "49,34 49,35"},
        {"set the arcangle of graphic \"E\" to 90\nset the filled of graphic \"E\" to true\n"
         "put line 1 of the effective points of graphic \"E\" && line -1 of the effective points of graphic \"E\"",
         "49,34 29,34"},
        {"set the style of graphic \"E\" to \"regular\"\nset the polysides of graphic \"E\" to 4\n"
         "put the effective points of graphic \"E\"",
         "49,35\n30,49\n11,35\n30,21\n49,35"},
        {"set the style of graphic \"E\" to \"roundrect\"\n"
         "put (the number of lines of the effective points of graphic \"E\" > 8) && (the points of graphic \"E\" is empty)",
         "true true"},
        {"set the style of graphic \"E\" to \"line\"\nset the points of graphic \"E\" to \"1,2\" & return & \"30,40\"\n"
         "put the effective points of graphic \"E\"",
         "1,2\n30,40"},
        {"set the label of graphic \"E\" to \"Hi\"\nput the unicodelabel of graphic \"E\" into t\n"
         "put the length of t && bytetonum(char 1 of t) && bytetonum(char 2 of t) && (the unicodetext of graphic \"E\" is t)",
         "4 72 0 true"},
        {"set the unicodelabel of graphic \"F\" to numtobyte(79) & numtobyte(0) & numtobyte(75) & numtobyte(0)\n"
         "put the label of graphic \"F\" && the text of graphic \"F\"",
         "OK OK"},
        {"set the unicodetext of graphic \"F\" to empty\nput the label of graphic \"F\" & \"|\" & "
         "the length of the effective unicodelabel of graphic \"F\" & \"|\" & the length of the unicodelabel of graphic \"F\"",
         "|2|0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
}

// Resizing scales the points from the relative cache, so shrinking and growing back restores
// them; a horizontal two-point line divides by nothing.
TEST_F(GraphicTest, ResizingScalesThePoints)
{
    ZVGraphic *g = Add("G", {0, 0, 10, 10});
    Run("set the style of graphic \"G\" to \"polygon\"\n"
        "set the points of graphic \"G\" to \"10,10\" & return & \"110,10\" & return & \"60,90\"");
    ZVRectangle start = g->rect;
    // Whole-number division makes the rectangle about a third as large, and points rounded at that
    // size could not be tripled back exactly. That 110 and 90 return unchanged shows that the
    // second resize starts from the cached originals and not from the shrunken points.
    g->applyrect({start.x, start.y, uint16_t(start.width / 3), uint16_t(start.height / 3)});
    g->applyrect(start);
    EXPECT_EQ(Run("put the points of graphic \"G\""), "10,10\n110,10\n60,90");
    // A move without a change of size must shift each point by the same 5 and 7: 10,10 becomes
    // 15,17 and 60,90 becomes 65,97.
    g->applyrect({int16_t(start.x + 5), int16_t(start.y + 7), start.width, start.height});
    EXPECT_EQ(Run("put the points of graphic \"G\""), "15,17\n115,17\n65,97");

    ZVGraphic *line = Add("L", {0, 0, 10, 10});
    Run("set the style of graphic \"L\" to \"line\"\nset the points of graphic \"L\" to \"0,50\" & return & \"100,50\"");
    ZVRectangle r = line->rect;
    // Both points have y 50, so their vertical extent is 0 and gives no ratio to scale by. The
    // line must stay level to within 2 pixels, while its right end moves from 100 to beyond 150 as
    // the width doubles.
    line->applyrect({r.x, r.y, uint16_t(r.width * 2), uint16_t(r.height * 2)});
    EXPECT_LE(std::abs(line->points[0].y - line->points[1].y), 2);
    EXPECT_GT(line->points[1].x, 150);
}

TEST_F(GraphicTest, HitTestsFollowTheShape)
{
    ZVGraphic *g = Add("G", {0, 0, 100, 100});
    // Queries a single pixel. The size is part of the test, because a larger query is accepted
    // without looking at the shape, as the 10 by 10 one below shows in the empty middle of the
    // same rectangle.
    auto hit = [&](int16_t x, int16_t y) { return g->maskrecthit({x, y, 1, 1}); };
    EXPECT_TRUE(hit(0, 50)) << "on the outline";
    EXPECT_FALSE(hit(50, 50)) << "inside an unfilled rectangle";
    EXPECT_TRUE(g->maskrecthit({40, 40, 10, 10})) << "a query larger than 2 pixels always hits";
    Run("set the filled of graphic \"G\" to true");
    EXPECT_TRUE(hit(50, 50));
    Run("set the style of graphic \"G\" to \"oval\"\nset the filled of graphic \"G\" to false");
    // With a radius of 50 about 50,50 the pixel 2,2 lies some 68 away from the centre, inside the
    // graphic's rectangle but outside its ellipse. A test of the rectangle alone would accept it.
    EXPECT_FALSE(hit(2, 2)) << "outside the ellipse";
    EXPECT_TRUE(hit(50, 1));
    EXPECT_FALSE(hit(50, 50));
    Run("set the style of graphic \"G\" to \"line\"\nset the points of graphic \"G\" to \"0,0\" & return & \"100,100\"");
    // One pixel off the diagonal still counts as a hit, so a thin line can be clicked without
    // exact aim; 80,20 lies inside the rectangle but far from the line.
    EXPECT_TRUE(hit(50, 51));
    EXPECT_FALSE(hit(80, 20));
}

TEST_F(GraphicTest, RecordsRoundTripThroughTheStackFile)
{
    ZVGraphic *g = Add("P", {0, 0, 10, 10});
    // The empty line between the two runs of points becomes an entry of its own, so four
    // coordinates are stored as five points with the break at index 2. The polygon is left
    // unfilled, which keeps a closing point from being added and the count at five.
    Run("set the style of graphic \"P\" to \"polygon\"\nset the points of graphic \"P\" to \"10,10\" & return & \"60,10\" & "
        "return & return & \"30,40\" & return & \"40,50\"\nset the dashes of graphic \"P\" to \"3,1\"\n"
        "set the label of graphic \"P\" to \"Label\"\nset the markerpoints of graphic \"P\" to \"-2,-2\" & return & \"2,2\"\n"
        "set the joinstyle of graphic \"P\" to \"miter\"\nset the miterlimit of graphic \"P\" to 4\n"
        "set the arrowsize of graphic \"P\" to 7\nset the endarrow of graphic \"P\" to true");
    // The gradient and the margin are set on the object directly, the other properties by script.
    // They give the file record something other than default values to carry, so a field dropped
    // on the way shows up after loading.
    g->fillgradient = ZVGradientFillCreate(g->rect);
    g->leftmargin = 9;
    Add("O", {5, 5, 50, 40});
    Run("set the style of graphic \"O\" to \"oval\"\nset the startangle of graphic \"O\" to 30\n"
        "set the arcangle of graphic \"O\" to 200");
    for (uint32_t version : {5500u, 7000u})
    {
        SCOPED_TRACE(version);
        // Has to be set before Write, which takes the version from this global. Both versions must
        // carry the same properties, so the checks below do not depend on it.
        ZVStackFileVersion = uint16_t(version);
        std::vector<uint8_t> bytes = Write(stack);
        ZVStack *loaded = Read(bytes);
        ASSERT_NE(loaded, nullptr);
        ZVGraphic *back = ZVObjectAsGraphic(ZVStackFindControlByName(loaded, kZVObjectTypeGraphic, ZVNameLookupCString("P")));
        ASSERT_NE(back, nullptr);
        // Asserted and not merely expected, since the lines below index into the points; the same
        // holds for the dash count.
        ASSERT_EQ(back->npoints, 5);
        EXPECT_EQ(back->points[2].x, kZVGraphicBreak);
        EXPECT_EQ(back->points[4].y, 50);
        ASSERT_EQ(back->ndashes, 2);
        EXPECT_EQ(back->dashes[0], 3);
        EXPECT_EQ(back->nmarkerpoints, 2);
        EXPECT_EQ(back->arrowsize, 7);
        EXPECT_FLOAT_EQ(back->miterlimit, 4);
        EXPECT_EQ(back->leftmargin, 9);
        ASSERT_NE(back->fillgradient, nullptr);
        EXPECT_EQ(back->fillgradient->stop_count, 2);
        // The second stop of a newly created gradient is opaque white, the same stop that scripts
        // read as 1.00000,255,255,255.
        EXPECT_EQ(back->fillgradient->ramp[1].color, 0xFFFFFFFFu);
        EXPECT_EQ(back->fillgradient->origin_x, g->fillgradient->origin_x);
        ZVStringRef label = back->label;
        char *text = nullptr;
        ASSERT_TRUE(ZVStringConvertToUTF8String(label, text));
        // The converted text is a separate allocation that belongs to the caller, hence the free
        // once it has been compared.
        EXPECT_STREQ(text, "Label");
        free(text);
        ZVGraphic *oval = ZVObjectAsGraphic(ZVStackFindControlByName(loaded, kZVObjectTypeGraphic, ZVNameLookupCString("O")));
        ASSERT_NE(oval, nullptr);
        EXPECT_EQ(oval->startangle, 30);
        EXPECT_EQ(oval->arcangle, 200);
        // Writing the loaded stack again must give identical bytes. This also covers fields that
        // were written but have no check of their own here: one that was lost or altered in
        // loading would change the second file.
        EXPECT_EQ(Write(loaded), bytes);
    }
    ZVStackFileVersion = 7000;
}

// Polygons with breaks become one path of sub-polygons at pixel centres.
TEST(ShapePathTest, PolygonsWithBreaksMakeSubPaths)
{
    // Two runs of two points with a break between them. The break contributes no point, so 5
    // entries give 4 points, and it starts a new move instead of a line. The expected commands
    // hold a single close, after the last run.
    const ZVPoint points[] = {{0, 0}, {10, 0}, {kZVGraphicBreak, 0}, {5, 5}, {6, 6}};
    ZVShapePath *path = ZVShapePathCreatePolygons(points, 5, true);
    ASSERT_NE(path, nullptr);
    uint32_t commands = 0, count = 0;
    ZVShapePathCountElements(path, commands, count);
    EXPECT_EQ(commands, 6u);
    EXPECT_EQ(count, 4u);
    const uint8_t expected[] = {kZVShapePathMoveTo, kZVShapePathLineTo, kZVShapePathMoveTo, kZVShapePathLineTo,
                                kZVShapePathClose, kZVShapePathEnd};
    EXPECT_EQ(std::vector<uint8_t>(path->commands, path->commands + 6), std::vector<uint8_t>(expected, expected + 6));
    // The coordinates form one flat list of x and y in units of 1/256 pixel, and 128 is the half
    // pixel that reaches the centre. Index 2 is the x of the second point, 10; index 5 is the y of
    // the third stored point, 5.
    EXPECT_EQ(path->points[2], 10 * 256 + 128);
    EXPECT_EQ(path->points[5], 5 * 256 + 128);
    // The path starts with one reference and this adds another, so two releases are due. Dropping
    // one would leak the path; a third would release a path that is already gone.
    ZVShapePathRetain(path);
    ZVShapePathRelease(path);
    ZVShapePathRelease(path);
}

// The shapes of the reusable builders: rectangles on pixel corners or centres, a rounded
// rectangle of radius 0 as the rectangle, arcs in pieces up to each quarter, closed only when
// full, and a held path never rewritten under its holder.
TEST(ShapePathTest, ShapesOfTheReusableBuilders)
{
    // Copies the command bytes out so they can be compared, and still read after the path is
    // released. The count includes the closing end command, which is why each expected list
    // finishes with 0.
    auto commands = [](const ZVShapePath *path) {
        uint32_t count = 0, points = 0;
        ZVShapePathCountElements(path, count, points);
        return std::vector<uint8_t>(path->commands, path->commands + count);
    };
    // Each point takes two integers, so twice the counted number is copied. Commands without
    // coordinates, such as close and end, add nothing to the count.
    auto points = [](const ZVShapePath *path) {
        uint32_t count = 0, n = 0;
        ZVShapePathCountElements(path, count, n);
        return std::vector<int32_t>(path->points, path->points + n * 2);
    };
    ZVShapePath *centred = ZVShapePathGetRectangle({10, 20, 3, 2}, true);
    ASSERT_NE(centred, nullptr);
    // Centred, the path runs from the middle of the first pixel to the middle of the last: 2688 is
    // 10.5 * 256 and 3200 is 12.5 * 256, so a rectangle 3 wide gives a path 2 wide. On corners it
    // spans the full 3, from 2560 to 3328, which is 10 to 13.
    EXPECT_EQ(points(centred), (std::vector<int32_t>{2688, 5248, 3200, 5248, 3200, 5504, 2688, 5504}));
    ZVShapePathRelease(centred);
    ZVShapePath *cornered = ZVShapePathGetRectangle({10, 20, 3, 2}, false);
    EXPECT_EQ(points(cornered), (std::vector<int32_t>{2560, 5120, 3328, 5120, 3328, 5632, 2560, 5632}));
    // Read with the shapes in this test, 1 is a move, 2 a line, 3 a cubic, 5 a close and 0 the
    // end. The fourth side of the rectangle has no line of its own; the close draws it.
    EXPECT_EQ(commands(cornered), (std::vector<uint8_t>{1, 2, 2, 2, 5, 0}));
    // Taken before the path is released, since a builder may rewrite a released path for the next
    // shape. The rounded rectangle of radius 0 is compared with this copy.
    std::vector<int32_t> square = points(cornered);
    ZVShapePathRelease(cornered);
    ZVShapePath *rounded = ZVShapePathGetRoundedRectangle({10, 20, 3, 2}, 0, false);
    EXPECT_EQ(points(rounded), square);
    ZVShapePathRelease(rounded);
    rounded = ZVShapePathGetRoundedRectangle({0, 0, 40, 30}, 8, false);
    EXPECT_EQ(commands(rounded), (std::vector<uint8_t>{1, 3, 2, 3, 2, 3, 2, 3, 5, 0}));
    // The outline begins on a straight edge at the width less the radius: 40 - 8 = 32, and 32 *
    // 256 equals (80 - 16) * 128. Four cubics make the corners, three lines join them and the
    // close supplies the last side.
    EXPECT_EQ(points(rounded)[0], (80 - 16) * 128);
    ZVShapePathRelease(rounded);

    // 45 to 90 and 90 to 135: a move and two cubics, open.
    ZVShapePath *arc = ZVShapePathGetArc({0, 0, 100, 100}, 45, 90, false);
    EXPECT_EQ(commands(arc), (std::vector<uint8_t>{1, 3, 3, 0}));
    std::vector<int32_t> at = points(arc);
    // Angles run counter-clockwise while y grows downwards, so the sine is subtracted: 45 degrees
    // on a circle of radius 50 starts near 85.4,14.6.
    EXPECT_NEAR(at[0] / 256.0, 50 + 50 * std::cos(M_PI / 4), 0.5);
    EXPECT_NEAR(at[1] / 256.0, 50 - 50 * std::sin(M_PI / 4), 0.5);
    // A move takes two integers and a cubic six, the last two of which are its end point. Indexes
    // 6 and 7 are therefore where the first cubic ends, at 90 degrees: the top of the circle,
    // 50,0.
    EXPECT_NEAR(at[6] / 256.0, 50, 0.01);
    EXPECT_NEAR(at[7] / 256.0, 0, 0.01);
    ZVShapePathRelease(arc);
    arc = ZVShapePathGetArc({0, 0, 100, 100}, 0, 360, false);
    // Starting at 0, a full turn splits into four quarters and closes. The 270 degree arc below
    // has three and stays open.
    EXPECT_EQ(commands(arc), (std::vector<uint8_t>{1, 3, 3, 3, 3, 5, 0}));
    ZVShapePathRelease(arc);
    arc = ZVShapePathGetArc({0, 0, 100, 100}, 0, 270, false);
    EXPECT_EQ(commands(arc), (std::vector<uint8_t>{1, 3, 3, 3, 0}));
    ZVShapePathRelease(arc);
    ZVShapePath *sector = ZVShapePathGetSector({0, 0, 100, 100}, 30, 360, true);
    // Starting at 30, the pieces run to 90, 180, 270, 360 and 390, so a full turn takes five
    // cubics here where the arc starting at 0 needed four. A line and a close finish the sector.
    EXPECT_EQ(commands(sector), (std::vector<uint8_t>{1, 3, 3, 3, 3, 3, 2, 5, 0}));
    ZVShapePathRelease(sector);
    ZVShapePath *none = ZVShapePathGetArc({0, 0, 0, 100}, 0, 90, false);
    // A box without width still gives a path, not null, holding only the end command. Callers can
    // draw it and release it like any other.
    EXPECT_EQ(commands(none), (std::vector<uint8_t>{0}));
    ZVShapePathRelease(none);

    // A polygon of n points: move, n - 1 lines, close and end.
    const ZVPoint triangle[3] = {{0, 0}, {10, 0}, {5, 5}};
    ZVShapePath *polygon = ZVShapePathCreatePolygon(triangle, 3, false);
    uint32_t count = 0, n = 0;
    ZVShapePathCountElements(polygon, count, n);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(n, 3u);
    ZVShapePath *doubled = ZVShapePathCopyScaled(polygon, 2);
    ASSERT_NE(doubled, nullptr);
    // The scaled copy carries no reference count, so it is given back with its own free function
    // and not with ZVShapePathRelease.
    EXPECT_EQ(doubled->references, 0u);
    EXPECT_EQ(doubled->points[2], polygon->points[2] * 2);
    ZVShapePathFreeScaledCopy(doubled);
    ZVShapePathRelease(polygon);

    // A held path is left alone: the builder makes another; released, it is rewritten.
    ZVShapePath *held = ZVShapePathGetRectangle({0, 0, 5, 5}, false);
    // The first path is still held, so the builder may not reuse its storage. Had it done so, the
    // two pointers would be equal and the first coordinate of the held path would have changed
    // from 0 to 256.
    ZVShapePath *other = ZVShapePathGetRectangle({1, 1, 5, 5}, false);
    EXPECT_NE(held, other);
    EXPECT_EQ(held->points[0], 0);
    ZVShapePathRelease(held);
    ZVShapePathRelease(other);
    ZVShapePath *again = ZVShapePathGetRectangle({2, 2, 5, 5}, false);
    // With both paths released, the builder reuses the one it made last. Pointer equality proves
    // the reuse, and the coordinate proves that the contents were rewritten for the new rectangle.
    EXPECT_EQ(again, other);
    EXPECT_EQ(again->points[0], 2 * 256);
    ZVShapePathRelease(again);
    ZVShapePath *dot = ZVShapePathGetDot(3, 4);
    // A dot is a line of almost no length: its ends lie 1/256 pixel to either side of the pixel
    // centre, 127 and 129 around 128, both at the same height.
    EXPECT_EQ(points(dot), (std::vector<int32_t>{3 * 256 + 127, 4 * 256 + 128, 3 * 256 + 129, 4 * 256 + 128}));
    ZVShapePathRelease(dot);
}

// An offscreen drawing surface that starts as opaque white, 4 bytes to a pixel. The context is
// built on the address of the pixel vector, so pixels must stay declared before context, since
// members are initialised in the order of their declaration, and must not be resized while the
// context is in use.
struct Canvas
{
    uint32_t width, height;
    std::vector<uint32_t> pixels;
    ZVSnapshotContext context;
    Canvas(uint32_t w, uint32_t h)
        : width(w), height(h), pixels(size_t(w) * h, 0xFFFFFFFFu), context(w, h, w * 4, pixels.data(), false)
    {
    }
};

// Every style on one card: filled, stroked, dashed, arrowed, with markers and a gradient;
// judged against the capture kept in the repository.
TEST_F(GraphicTest, EveryStyleDrawsAsItsCapture)
{
    ASSERT_TRUE(ZVGfxLayerInitialize());
    // Each colour is given twice, as a packed value and as 16-bit channels. Multiplying by 257
    // stretches 8 bits over 16: 200 * 257 is 0xC8C8, which matches the C8 in the packed form.
    ZVColor red = {0xC81E1E, 200 * 257, 30 * 257, 30 * 257, 0};
    ZVColor blue = {0x1E1EC8, 30 * 257, 30 * 257, 200 * 257, 0};
    std::vector<ZVGraphic *> all;
    // Creates a graphic, runs its script and gives it the shared red back and blue fore colour. No
    // card is opened in this test, so the graphic is marked open by hand, and the mark is taken
    // back at the end. The order of the calls is also the drawing order.
    auto make = [&](const char *name, ZVRectangle r, const std::string &script) {
        ZVGraphic *g = Add(name, r);
        Run(script);
        EXPECT_TRUE(ZVObjectSetColorSlot(g, kZVColorSlotBack, &red, nullptr));
        EXPECT_TRUE(ZVObjectSetColorSlot(g, kZVColorSlotFore, &blue, nullptr));
        g->opened = 1;
        all.push_back(g);
        return g;
    };
    make("R", {10, 10, 60, 40}, "set the filled of graphic \"R\" to true\nset the linesize of graphic \"R\" to 3");
    make("RR", {80, 10, 60, 40}, "set the style of graphic \"RR\" to \"roundrect\"\nset the dashes of graphic \"RR\" to \"6,3\"\n"
                                 "set the linesize of graphic \"RR\" to 2");
    make("O", {150, 10, 60, 40}, "set the style of graphic \"O\" to \"oval\"\nset the filled of graphic \"O\" to true\n"
                                 "set the arcangle of graphic \"O\" to 270");
    make("Reg", {10, 60, 60, 60}, "set the style of graphic \"Reg\" to \"regular\"\nset the polysides of graphic \"Reg\" to 6\n"
                                  "set the filled of graphic \"Reg\" to true");
    make("L", {0, 0, 10, 10}, "set the style of graphic \"L\" to \"line\"\nset the linesize of graphic \"L\" to 2\n"
                              "set the endarrow of graphic \"L\" to true\n"
                              "set the points of graphic \"L\" to \"85,110\" & return & \"135,65\"");
    ZVGraphic *poly = make("P", {0, 0, 10, 10},
                           "set the style of graphic \"P\" to \"polygon\"\nset the filled of graphic \"P\" to true\n"
                           "set the points of graphic \"P\" to \"155,65\" & return & \"205,70\" & return & \"180,115\"\n"
                           "set the markerpoints of graphic \"P\" to \"-3,-3\" & return & \"3,-3\" & return & \"3,3\" & "
                           "return & \"-3,3\" & return & \"-3,-3\"\nset the markerfilled of graphic \"P\" to true");
    ZVGraphic *grad = make("Gr", {10, 130, 200, 30}, "set the filled of graphic \"Gr\" to true\nset the linesize of graphic \"Gr\" to 0");
    // The gradient starts in the middle of the rectangle and ends at seven eighths of the width.
    // From x 10 and a width of 200 this gives 110 and 185, which is why the script below samples a
    // dark pixel at 115 and a light one at 185.
    grad->fillgradient = ZVGradientFillCreate(grad->rect);
    // Kept from before the drawing. The same markers are drawn at each vertex of the triangle, and
    // the list must afterwards hold the same values, not ones shifted to a vertex.
    std::vector<ZVPoint> markers(poly->markerpoints, poly->markerpoints + poly->nmarkerpoints);

    Canvas canvas(220, 170);
    for (ZVGraphic *g : all)
        ZVControlDrawClipped(g, &canvas.context, {0, 0, 220, 170});
    EXPECT_EQ(std::vector<ZVPoint>(poly->markerpoints, poly->markerpoints + poly->nmarkerpoints).size(), markers.size());
    for (size_t i = 0; i < markers.size(); i++)
        EXPECT_TRUE(poly->markerpoints[i].x == markers[i].x && poly->markerpoints[i].y == markers[i].y);

    // The process id keeps test processes that run side by side from overwriting each other's
    // pixels. The file is needed only until the Python script has read it.
    std::string path = ::testing::TempDir() + "zv_graphics_" + std::to_string(getpid()) + ".raw";
    FILE *file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(canvas.pixels.data(), 4, canvas.pixels.size(), file);
    fclose(file);
    std::string reference = std::string(ZV_TEST_SOURCE_DIR) + "/tests/controls/references/graphic_styles.png";
    // With this variable set, the script first saves the current drawing as the reference and then
    // compares against it, so the comparison passes trivially in such a run. The picture judge
    // below still works from the geometry and is unaffected.
    std::string write = getenv("ZV_WRITE_REFERENCES") != nullptr ? "Image.fromarray(rgb).save('" + reference + "')\n" : "";
    // The raw file has no header, so the script must know the shape, 170 rows of 220, and the byte
    // order. It prints two lines: the two gradient checks, and the number of pixels with some
    // channel more than 40 away from the reference.
    std::vector<std::string> lines = RunPython(
        "import sys\nimport numpy as np\nfrom PIL import Image\n"
        "p = np.fromfile(sys.argv[1], dtype='<u4').reshape(170, 220)\n"
        "rgb = np.dstack([(p >> 16) & 255, (p >> 8) & 255, p & 255]).astype(np.uint8)\n" + write +
            // The gradient runs dark to light from its middle to seven eighths across.
            "g = rgb[145, :, 0].astype(int)\nprint(int(g[115] < 60), int(g[185] > 200))\n"
            "ref = np.asarray(Image.open('" + reference + "').convert('RGB')).astype(np.int64)\n"
            "print(int((np.abs(ref - rgb.astype(np.int64)).max(axis=2) > 40).sum()))\n",
        {path});
    std::remove(path.c_str());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "1 1");
    // Allows 180 of the 37400 pixels to differ, just under half a percent, which leaves room for
    // differences along edges but not for a missing shape.
    EXPECT_LE(std::stoi(lines[1]), 180);
    // Each shape as PIL draws it from the same coordinates, compared region by region: the
    // framed rectangle, the dashed round rectangle, the pie without its lower right quarter (the
    // arc runs counter-clockwise from three o'clock), the hexagon, the arrowed line, the
    // triangle with a black marker on each vertex, and the gradient growing lighter.
    const char *check = R"PY(
red, blue, white = (200, 30, 30), (30, 30, 200), (255, 255, 255)
def ring(box, width):
    x, y, w, h = box
    return [(x, y, w, width), (x, y + h - width, w, width), (x, y, width, h), (x + w - width, y, width, h)]
want(all(like(a, band, blue) > 0.95 for band in ring((10, 10, 60, 40), 3)), 'the rectangle framed 3 wide in blue')
want(like(a, (13, 13, 54, 34), red) > 0.99, 'the rectangle filled red')
runs = sum(1 for x in range(90, 140) if near(at(a, x, 11), blue, 60) and not near(at(a, x - 1, 11), blue, 60))
want(runs >= 4, 'the round rectangle dashed along its top, %d dashes' % runs)
want(like(a, (84, 14, 52, 32), white) > 0.99 and near(at(a, 80, 10), white), 'the round rectangle empty, its corner cut')
pie, pd = canvas(a, white)
pd.pieslice((150, 10, 209, 49), 90, 360, fill=red, outline=blue)
want(same_ink(a, pie, (150, 10, 60, 40), white) > 0.96, 'the pie missing its lower right quarter')
hexagon, hd = canvas(a, white)
hd.polygon([(40 + int(np.cos(i * np.pi / 3) * 29), 90 + int(np.sin(i * np.pi / 3) * 29)) for i in range(6)], fill=red)
want(same_ink(a, hexagon, (10, 60, 60, 60), white) > 0.96, 'the hexagon')
triangle, td = canvas(a, white)
td.polygon([(155, 65), (205, 70), (180, 115)], fill=red, outline=blue)
for vx, vy in ((155, 65), (205, 70), (180, 115)):
    td.rectangle((vx - 3, vy - 3, vx + 3, vy + 3), fill=(0, 0, 0))
    want(dark(a, (vx - 2, vy - 2, 5, 5), 60) >= 20, 'a marker on %d,%d' % (vx, vy))
want(same_ink(a, triangle, (150, 60, 60, 60), white) > 0.94, 'the triangle')
def across(t):
    # Ink across the line (85,110)-(135,65) at the share t of its length.
    x, y = 85 + t * 50, 110 - t * 45
    return sum(1 for u in np.arange(-8, 8, 0.5) if ink(a, (int(round(x + u * 0.669)), int(round(y + u * 0.743)), 1, 1), white))
want(across(0.5) > 0 and max(across(t) for t in (0.93, 0.95, 0.97)) > 2 * across(0.5), 'a line with an arrow head at its end')
ramp = a[145, 110:190, 0]
want(all(ramp[i + 1] >= ramp[i] - 8 for i in range(len(ramp) - 1)) and ramp[-1] - ramp[0] > 150,
     'the gradient grows lighter to the right')
)PY";
    // Each entry spoils the finished picture in one way. The check has to accept the true drawing
    // and refuse every spoiled one, so a check grown too lenient fails here. When a shape moves or
    // changes, both the check and the matching entry need new coordinates.
    const std::vector<std::string> faults = {
        "draw.pieslice((150, 10, 209, 49), 0, 90, fill=(200, 30, 30))",                 // the pie whole
        "fill((10, 60, 60, 60), 'white')\n"
        "draw.polygon([(40 + int(np.cos(i * np.pi / 3 + np.pi / 6) * 29), 90 + int(np.sin(i * np.pi / 3 + np.pi / 6) * 29)) "
        "for i in range(6)], fill=(200, 30, 30))",                                       // the hexagon turned
        "fill((152, 62, 7, 7), 'white')",                                                // a marker left out
        "fill((120, 58, 22, 22), 'white')\ndraw.line((120, 79, 135, 65), fill=(30, 30, 200), width=2)", // no arrow head
        "im.paste(im.crop((10, 130, 210, 160)).transpose(Image.FLIP_LEFT_RIGHT), (10, 130))", // the gradient reversed
        "fill((88, 10, 48, 2), (30, 30, 200))",                                          // solid, not dashed
        "fill((10, 10, 60, 3), (200, 30, 30))",                                          // a side of the frame left out
        "move((150, 60, 60, 60), 6, 0, 'white')",                                        // the triangle moved
    };
    EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(JudgePicturePixels(canvas.pixels, 220, 170, check, faults), faults.size());
    // Undoes the marks set by hand when the graphics were made, before the fixture takes the stack
    // down.
    for (ZVGraphic *g : all)
        g->opened = 0;
    ZVGfxLayerFinalize();
}
// One key of a gradient at a time: made on first use, the ramp text sorted by offset, words
// checked, the repeat kept to 1..255.
TEST_F(GraphicTest, GradientKeysReadAndSetFromScripts)
{
    Add("G", {0, 0, 80, 40});
    // Reading a key of a missing gradient gives empty; setting one creates the gradient with
    // defaults for the rest. For an 80 by 40 graphic these are 40,20, the middle, and 70,20, seven
    // eighths across. An alpha of 255 is left out of the ramp text while 128 is kept. In the last
    // row the plain back colour removes the fill gradient, and the stroke gradient, made by
    // setting only its via point, stays linear.
    const Case cases[] = {
        {"put the fillgradient[\"type\"] of graphic \"G\" & \"|\"", "|"},
        {"set the fillgradient[\"type\"] of graphic \"G\" to \"radial\"\nput the fillgradient[\"type\"] of graphic \"G\"", "radial"},
        {"put the fillgradient[\"ramp\"] of graphic \"G\"", "0.00000,0,0,0\n1.00000,255,255,255"},
        {"put the fillgradient[\"from\"] of graphic \"G\" && the fillgradient[\"to\"] of graphic \"G\"", "40,20 70,20"},
        {"set the fillgradient[\"ramp\"] of graphic \"G\" to \"0.5,255,0,0,128\" & return & \"0,0,0,255\"\n"
         "put the fillgradient[\"ramp\"] of graphic \"G\"",
         "0.00000,0,0,255\n0.50000,255,0,0,128"},
        {"set the fillgradient[\"type\"] of graphic \"G\" to \"bogus\"", "error 854"},
        {"set the fillgradient[\"repeat\"] of graphic \"G\" to 1000\nput the fillgradient[\"repeat\"] of graphic \"G\"", "255"},
        {"set the fillgradient[\"mirror\"] of graphic \"G\" to true\nput the fillgradient[\"mirror\"] of graphic \"G\"", "true"},
        {"set the strokegradient[\"via\"] of graphic \"G\" to \"3,4\"\nput the strokegradient[\"via\"] of graphic \"G\"", "3,4"},
        {"set the backcolor of graphic \"G\" to \"255,0,0\"\nput the fillgradient[\"type\"] of graphic \"G\" & \"|\" & "
         "the strokegradient[\"type\"] of graphic \"G\"",
         "|linear"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
}
// The whole gradient as an array of its nine keys: read, set with some keys (the others keep
// their values, a refused element leaves the rest applied), removed by setting it to empty.
TEST_F(GraphicTest, GradientArraysReadAndSetFromScripts)
{
    Add("G", {0, 0, 80, 40});
    Add("H", {10, 20, 80, 40});
    // H lies at 10,20, so its default points are in card coordinates: 50,40 is the middle, 80,40
    // lies seven eighths across and 50,55 seven eighths down. A repeat of 0 becomes 1, and both
    // 300 and -1 become 255. The refused type "bogus" leaves "radial" in place while the repeat of
    // 5 from the same array is applied. An emptied ramp does not remove the gradient, and 300
    // stops are cut to 255.
    const Case cases[] = {
        {"put the number of elements of the fillgradient of graphic \"G\"", "0"},
        {"set the fillgradient[\"repeat\"] of graphic \"H\" to 1\nput the fillgradient of graphic \"H\" into tA\n"
         "put the number of elements of tA && tA[\"type\"] && tA[\"from\"] && tA[\"to\"] && tA[\"via\"] && "
         "tA[\"quality\"] && tA[\"mirror\"] && tA[\"repeat\"] && tA[\"wrap\"]",
         "9 linear 50,40 80,40 50,55 normal false 1 false"},
        {"put the fillgradient of graphic \"H\" into tA\nput tA[\"ramp\"]", "0.00000,0,0,0\n1.00000,255,255,255"},
        {"put the FillGradient[\"TYPE\"] of graphic \"H\"", "linear"},
        {"put the fillgradient[\"colour\"] of graphic \"H\"", "error 664"},
        {"set the fillgradient[\"colour\"] of graphic \"H\" to 1", "error 664"},
        {"set the fillgradient[\"repeat\"] of graphic \"H\" to 0\nput the fillgradient[\"repeat\"] of graphic \"H\"", "1"},
        {"set the fillgradient[\"repeat\"] of graphic \"H\" to 300\nput the fillgradient[\"repeat\"] of graphic \"H\"", "255"},
        {"set the fillgradient[\"repeat\"] of graphic \"H\" to -1\nput the fillgradient[\"repeat\"] of graphic \"H\"", "255"},
        {"put \"radial\" into tB[\"type\"]\nput 3 into tB[\"repeat\"]\nput \"1,2\" into tB[\"from\"]\n"
         "set the strokegradient of graphic \"G\" to tB\n"
         "put the strokegradient[\"type\"] of graphic \"G\" && the strokegradient[\"repeat\"] of graphic \"G\" && "
         "the strokegradient[\"from\"] of graphic \"G\" && the strokegradient[\"to\"] of graphic \"G\"",
         "radial 3 1,2 70,20"},
        {"put \"bogus\" into tB[\"type\"]\nput 5 into tB[\"repeat\"]\nput \"yes\" into tB[\"mirror\"]\n"
         "set the strokegradient of graphic \"G\" to tB\n"
         "put the strokegradient[\"type\"] of graphic \"G\" && the strokegradient[\"repeat\"] of graphic \"G\"",
         "radial 5"},
        {"set the strokegradient of graphic \"G\" to empty\n"
         "put the number of elements of the strokegradient of graphic \"G\" & \"|\" & "
         "the strokegradient[\"ramp\"] of graphic \"G\" & \"|\"",
         "0||"},
        {"set the fillgradient[\"ramp\"] of graphic \"G\" to \"0,255,0,0\" & return & \"1,0,0,255\"\n"
         "put the fillgradient[\"ramp\"] of graphic \"G\"",
         "0.00000,255,0,0\n1.00000,0,0,255"},
        {"set the fillgradient[\"ramp\"] of graphic \"G\" to \"1,0,0,0\" & return & \"0,9,9,9\"\n"
         "put the fillgradient[\"ramp\"] of graphic \"G\"",
         "0.00000,9,9,9\n1.00000,0,0,0"},
        {"set the fillgradient[\"ramp\"] of graphic \"G\" to empty\n"
         "put the fillgradient[\"ramp\"] of graphic \"G\" & \"|\" & the fillgradient[\"type\"] of graphic \"G\"",
         "|linear"},
        {"repeat with i = 1 to 300\nput \"0.5,1,2,3\" & return after tR\nend repeat\n"
         "set the fillgradient[\"ramp\"] of graphic \"G\" to tR\n"
         "put the number of lines of the fillgradient[\"ramp\"] of graphic \"G\"",
         "255"},
        {"set the fillgradient[\"ramp\"] of graphic \"G\" to \"0,1,2,3\" & return & \"0.33333,4,5,6,7\" & return & \"1,8,9,10\"\n"
         "put the fillgradient[\"ramp\"] of graphic \"G\" into tR\nset the fillgradient[\"ramp\"] of graphic \"G\" to tR\n"
         "put the fillgradient[\"ramp\"] of graphic \"G\" is tR",
         "true"},
        {"set the fillgradient[\"ramp\"] of graphic \"G\" to \"0,x\"", "error 661"},
        // A line end ends a stop: an indented next line is not read as an alpha.
        {"set the fillgradient[\"ramp\"] of graphic \"G\" to \"0,255,0,0\" & return & \"  1,0,0,255\"\n"
         "put the fillgradient[\"ramp\"] of graphic \"G\"",
         "0.00000,255,0,0\n1.00000,0,0,255"},
        {"set the fillgradient[\"ramp\"] of graphic \"G\" to \"0.5,0,0,0,128\"\nput the fillgradient[\"ramp\"] of graphic \"G\"",
         "0.50000,0,0,0,128"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
}
// A polygon drawn by clicks stops growing at its point buffer's capacity; a double click ends it.
TEST_F(GraphicTest, HandDrawnPolygonsStopAtTheirCapacity)
{
    ZVGraphic *g = Add("P", {20, 20, 0, 0});
    Run("set the style of graphic \"P\" to \"polygon\"");
    // The graphic is put by hand into the state of one just placed and waiting to be drawn. The
    // first move from its starting position begins the creation, which the next two lines confirm
    // before any point is added.
    g->state |= kZVControlStateNew;
    g->mx = 20;
    g->my = 20;
    ASSERT_TRUE(g->mousemove(30, 30));
    ASSERT_NE(g->state & kZVGraphicStateCreating, 0u);
    // Runs 100 clicks past the capacity. The target steps along x from 40 to 239 and then one row
    // down, so no two successive clicks fall on the same place, and the count can stop only
    // because the buffer is full.
    for (int i = 0; i < kZVGraphicMaxPoints + 100; i++)
    {
        g->mousemove(int16_t(40 + i % 200), int16_t(40 + i / 200));
        g->mousedown(1);
    }
    EXPECT_EQ(g->npoints, kZVGraphicMaxPoints);
    g->doubleup(1);
    EXPECT_EQ(g->state & kZVGraphicStateCreating, 0u);
    // The double click ends the drawing with one point fewer than the buffer held.
    EXPECT_EQ(g->npoints, kZVGraphicMaxPoints - 1);
}
// Polygon handles: the first point of a closed run drags with its last, so the run stays closed;
// the first point of an open run drags alone.
TEST_F(GraphicTest, PolygonHandlesDragThePoints)
{
    ZVGraphic *g = Add("P", {0, 0, 60, 60});
    EXPECT_EQ(Run("set the style of graphic \"P\" to \"polygon\"\nset the editmode of graphic \"P\" to \"polygon\"\n"
                  "put the editmode of graphic \"P\""),
              "polygon");
    // The same drag on a closed and on an open run. The press at 11,11 is 1 off the point and the
    // release at 22,17 adds 11 and 6, so 10,10 becomes 21,16: the point moves by the distance
    // dragged and does not jump to the pointer.
    const Case cases[] = {
        {"10,10\n50,10\n50,50\n10,10", "21,16\n50,10\n50,50\n21,16"},
        {"10,10\n50,10\n50,50", "21,16\n50,10\n50,50"},
    };
    for (const Case &c : cases)
    {
        std::string points = c.body;
        // Turns each line break into a script expression, so 10,10 and 50,10 end up as two quoted
        // strings joined by return. The replacement contains no line break itself, so the loop
        // comes to an end.
        for (size_t at; (at = points.find('\n')) != std::string::npos;)
            points.replace(at, 1, "\" & return & \"");
        Run("set the points of graphic \"P\" to \"" + points + "\"");
        g->mx = 11;
        g->my = 11;
        // The button is the only argument, so the press position is stored on the graphic
        // beforehand.
        ASSERT_TRUE(g->mousedown(1));
        EXPECT_TRUE(g->mousemove(22, 17));
        EXPECT_TRUE(g->mouseup(1, false));
        EXPECT_EQ(Run("put the points of graphic \"P\""), c.expected) << c.body;
    }
    EXPECT_EQ(Run("set the editmode of graphic \"P\" to \"none\"\nput the editmode of graphic \"P\""), "none");
}
// Under the browse tool a release on an edit handle sends "mouseUp" after the handle has
// moved, like a release anywhere else on the graphic; one outside it sends "mouseRelease".
TEST_F(GraphicTest, AReleaseOnAnEditHandleSendsMouseUp)
{
    ZVGraphic *g = Add("P", {0, 0, 60, 60});
    // The script assembles another script as text, hence the spelled-out return and quote. Each
    // handler appends a word and the button number to gHeard, so a message sent twice, or both
    // messages sent for one release, would show as extra items.
    Run("set the style of graphic \"P\" to \"polygon\"\nset the editmode of graphic \"P\" to \"polygon\"\n"
        "set the script of graphic \"P\" to \"on mouseUp b\" & return & \"global gHeard\" & return & "
        "\"put \" & quote & \"up\" & quote & \" && b & comma after gHeard\" & return & \"end mouseUp\" & return & "
        "\"on mouseRelease b\" & return & \"global gHeard\" & return & "
        "\"put \" & quote & \"release\" & quote & \" && b & comma after gHeard\" & return & \"end mouseRelease\"");
    struct Case
    {
        int16_t press_x, press_y, release_x, release_y;
        const char *heard;
    } cases[] = {
        {11, 11, 22, 17, "up 1,"},      // a handle, released inside
        {30, 40, 32, 41, "up 1,"},      // no handle
        {22, 17, 90, 90, "release 1,"}, // a handle, released outside
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.press_x) + "," + std::to_string(c.press_y));
        // Restores the points that an earlier drag may have moved and empties the record, so each
        // row sees only its own messages.
        Run("set the points of graphic \"P\" to \"10,10\" & return & \"50,10\" & return & \"50,50\"\n"
            "global gHeard\nput empty into gHeard");
        g->mx = c.press_x;
        g->my = c.press_y;
        ASSERT_TRUE(g->mousedown(1));
        g->mousemove(c.release_x, c.release_y);
        // The release position is stored before mouseup, which receives only the button and a
        // flag.
        g->mx = c.release_x;
        g->my = c.release_y;
        EXPECT_TRUE(g->mouseup(1, false));
        EXPECT_EQ(Run("global gHeard\nput gHeard"), c.heard);
    }
}

// Moving one point drops the relative cache, closes a filled polygon's run again, refits the
// rectangle and leaves the gradients to scale from it; the handles are squares of the engine's
// selection handle size.
TEST_F(GraphicTest, MovingOnePointRefitsTheGraphic)
{
    ZVGraphic *g = Add("P", {0, 0, 60, 60});
    Run("set the style of graphic \"P\" to \"polygon\"\nset the filled of graphic \"P\" to true\n"
        "set the points of graphic \"P\" to \"10,10\" & return & \"50,10\" & return & \"50,50\"\n"
        "set the fillgradient[\"type\"] of graphic \"P\" to \"radial\"");
    // Three points were given; the polygon is filled, so the first is repeated at the end and the
    // run has four.
    ASSERT_EQ(g->npoints, 4);
    ZVRectangle r = g->rect;
    // Resizing and restoring the graphic fills both caches, the relative points and the gradient's
    // old origin. The two assertions make sure they are there, for otherwise finding them dropped
    // after the move would prove nothing.
    g->applyrect({r.x, r.y, uint16_t(r.width * 2), uint16_t(r.height * 2)});
    g->applyrect(r);
    ASSERT_NE(g->relativepoints, nullptr);
    ASSERT_NE(g->fillgradient->old_origin_x, kZVGraphicBreak);
    ZVGraphicMovePoint(g, 1, 90, 10, true);
    EXPECT_EQ(g->relativepoints, nullptr);
    // In this field the break value marks that no old origin is stored, so the next resize takes
    // the gradient's present points as its starting values.
    EXPECT_EQ(g->fillgradient->old_origin_x, kZVGraphicBreak);
    EXPECT_EQ(Run("put the points of graphic \"P\" & \"/\" & the right of graphic \"P\""), "10,10\n90,10\n50,50\n10,10/91");
    // The same position again changes nothing.
    ZVRectangle fitted = g->rect;
    ZVGraphicMovePoint(g, 1, 90, 10, true);
    EXPECT_EQ(g->rect.width, fitted.width);

    Run("set the editmode of graphic \"P\" to \"polygon\"");
    ASSERT_NE(g->edittool, nullptr);
    // A handle of size 8 reaches about 4 pixels from its point, so 16,16 misses the one at 10,10,
    // being 6 away. At size 20 it reaches 10, and the same spot finds handle 0. The bounds of all
    // handles widen in step: a span of 80 gives 88 and then 100.
    EXPECT_EQ(g->edittool->handleat(16, 16), -1);
    EXPECT_EQ(g->edittool->handlesrect().width, 90 - 10 + 8);
    // Changed while the edit tool exists, which shows that the tool reads the size at each query
    // and does not keep the one it was made with. As the size is a global, it is put back at the
    // end for other tests.
    ZVSelectionHandleSize = 20;
    EXPECT_EQ(g->edittool->handleat(16, 16), 0);
    EXPECT_EQ(g->edittool->handlesrect().width, 90 - 10 + 20);
    ZVSelectionHandleSize = 8;
}
// Gradient handles: overlapping handles give the secondary first; dragging the primary turns and
// scales the secondary with it about the origin, in 64-bit arithmetic for far points.
TEST_F(GraphicTest, GradientHandlesDragTheirPoints)
{
    ZVGraphic *g = Add("G", {0, 0, 80, 40});
    // There is no fill gradient yet, so there are no handles to edit and the mode stays "none".
    // The rows below create the gradient before they ask for this mode.
    EXPECT_EQ(Run("set the editmode of graphic \"G\" to \"fillgradient\"\nput the editmode of graphic \"G\""), "none");
    struct DragCase
    {
        const char *from, *to, *via;
        int16_t x0, y0, x1, y1;
        const char *expected; // from, to and via after the drag
    };
    // Pressing the origin, in the second row, carries all three points along. In the third, moving
    // 10,0 to 0,20 is a quarter turn at double length, so 0,10 goes to -20,0. The last row turns a
    // quarter the other way with points so far out that one dot product, 2 * 30000 * 30000, is
    // already 1.8 billion, close to the 32-bit limit.
    const DragCase cases[] = {
        {"40,20", "41,20", "42,20", 42, 20, 60, 30, "40,20 41,20 60,30"},
        {"40,20", "41,20", "42,20", 36, 20, 36, 30, "40,30 41,30 42,30"},
        {"0,0", "10,0", "0,10", 10, 0, 0, 20, "0,0 0,20 -20,0"},
        {"0,0", "30000,30000", "-30000,30000", 30000, 30000, 30000, -30000, "0,0 30000,-30000 30000,30000"},
    };
    for (const DragCase &c : cases)
    {
        // Sets all three points anew for each row, since the previous drag moved them, and the
        // type first, which creates the gradient in the first row.
        Run("set the fillgradient[\"type\"] of graphic \"G\" to \"linear\"\n"
            "set the fillgradient[\"from\"] of graphic \"G\" to \"" + std::string(c.from) + "\"\n"
            "set the fillgradient[\"to\"] of graphic \"G\" to \"" + c.to + "\"\n"
            "set the fillgradient[\"via\"] of graphic \"G\" to \"" + c.via + "\"\n"
            "set the editmode of graphic \"G\" to \"fillgradient\"");
        g->mx = c.x0;
        g->my = c.y0;
        ASSERT_TRUE(g->mousedown(1)) << c.from;
        EXPECT_TRUE(g->mousemove(c.x1, c.y1));
        EXPECT_TRUE(g->mouseup(1, false));
        EXPECT_EQ(Run("put the fillgradient[\"from\"] of graphic \"G\" && the fillgradient[\"to\"] of graphic \"G\" && "
                      "the fillgradient[\"via\"] of graphic \"G\""),
                  c.expected)
            << c.from << " " << c.to << " " << c.via;
    }
}
} // namespace
