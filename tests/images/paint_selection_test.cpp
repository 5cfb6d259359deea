// The paint selection from scripts: made with the select tool, lifted and moved by drags (the
// Control key leaving a copy), put back unmoved, flipped, turned four quarters, cleared and
// undone, each export judged by Python against the same edit made on the formula's pixels in
// premultiplied form. A semi-transparent selection that comes back where it was keeps its
// pixels; the same judge refuses pixels premultiplied twice (the negative control). Then the
// surface's own rules: paste centring, alpha bounds, turning the whole surface and undo.
#include "images/paint_fixture.h"

#include "images/paint_tools.h"
#include "stacks/stack_window.h"

using namespace painttest;

namespace
{
// Python's edits of the original, named as the rows below; the selection is the surface's
// (5, 5) to (30, 24), 26 x 20 pixels.
const char *const kSelectionJudge = R"(
import sys
SX, SY, SW, SH = 5, 5, 26, 20
def edit(name):
    o = [[premultiplied(p) for p in row] for row in original()]
    def region():
        return [[o[SY + y][SX + x] for x in range(SW)] for y in range(SH)]
    def clear():
        for y in range(SH):
            for x in range(SW):
                o[SY + y][SX + x] = (0.0, 0.0, 0.0, 0.0)
    def put(block, dx, dy):
        for y in range(SH):
            for x in range(SW):
                o[SY + dy + y][SX + dx + x] = over(block[y][x], o[SY + dy + y][SX + dx + x])
    if name == 'moved':
        block = region(); clear(); put(block, 6, 3)
    elif name == 'copied':
        put(region(), 6, 3)
    elif name == 'mirrored':
        block = region()
        for y in range(SH):
            for x in range(SW):
                o[SY + y][SX + x] = block[y][SW - 1 - x]
    elif name == 'flipped':
        block = region()
        for y in range(SH):
            for x in range(SW):
                o[SY + y][SX + x] = block[SH - 1 - y][x]
    elif name == 'cleared':
        clear()
    elif name == 'twice':
        # What a selection premultiplied a second time would leave.
        for y in range(SH):
            for x in range(SW):
                r, g, b, a = o[SY + y][SX + x]
                o[SY + y][SX + x] = (r * a / 255, g * a / 255, b * a / 255, a)
    return o
got = exported(sys.argv[1])
error = worst(got, edit(sys.argv[2]))
line = 'ok' if error <= 2 else 'off by %.1f' % error
if sys.argv[2] == 'unchanged':
    line += ' control refused' if worst(got, edit('twice')) > 2 else ' control passed'
print(line)
)";

struct Case
{
    const char *name, *steps, *expected;
};

// Every row starts with the select tool's drag that selects the 26 x 20 pixels from card point
// (25, 25), and ends by committing with a click of the browse tool and exporting.
const Case kCases[] = {
    {"unmoved", "drag from 30,30 to 30,30", "unchanged"},
    {"quarters", "rotate by 90\nrotate by 90\nrotate by 90\nrotate by 90", "unchanged"},
    {"flipped back", "drag from 30,30 to 30,30\nflip horizontal\nflip horizontal", "unchanged"},
    {"moved", "drag from 30,30 to 36,33", "moved"},
    {"copied", "drag from 30,30 to 36,33 with controlKey", "copied"},
    {"mirrored", "flip horizontal", "mirrored"},
    {"flipped floating", "drag from 30,30 to 30,30\nflip vertical", "flipped"},
    {"cleared", "delete", "cleared"},
    {"cleared floating", "drag from 30,30 to 30,30\ndelete", "cleared"},
};

class PaintSelectionTest : public PaintTest
{
};

TEST_F(PaintSelectionTest, SelectionsEditAsPythonDoesAndComeBackUnchanged)
{
    for (const Case &c : kCases)
    {
        Refill();
        std::string script = std::string("choose select tool\ndrag from 25,25 to 50,44\n") + c.steps +
                             "\nchoose browse tool\nclick at 22,22\nexport image \"P\" to file FILE0 as png";
        EXPECT_EQ(Script(script), "") << c.name;
        EXPECT_EQ(RunPython(std::string(kPixelsPython) + kSelectionJudge, {File(0), c.expected}),
                  (std::vector<std::string>{c.expected == std::string("unchanged") ? "ok control refused" : "ok"}))
            << c.name;
    }
}

// The first undo gives back the surface as it was at the last press outside a scripted drag;
// the second gives back the state it undid.
TEST_F(PaintSelectionTest, UndoSwapsAndASecondUndoRedoes)
{
    EXPECT_EQ(Script("choose select tool\nclick at 55,45\ndrag from 25,25 to 50,44\ndrag from 30,30 to 36,33\n"
                     "undo\nexport image \"P\" to file FILE0 as png\nundo\nexport image \"P\" to file FILE1 as png"),
              "");
    const char *judge = R"(
import sys
o = [[premultiplied(p) for p in row] for row in original()]
hole = [[(0.0, 0.0, 0.0, 0.0) if 5 <= x < 31 and 5 <= y < 25 else o[y][x] for x in range(W)] for y in range(H)]
print(worst(exported(sys.argv[1]), o) <= 2, worst(exported(sys.argv[2]), hole) <= 2)
)";
    EXPECT_EQ(RunPython(std::string(kPixelsPython) + judge, {File(0), File(1)}),
              std::vector<std::string>{"True True"});
}

// ---- The surface's own rules ----

ZVImageBitmap *Filled(uint32_t w, uint32_t h, uint32_t pixel)
{
    ZVImageBitmap *bitmap = nullptr;
    EXPECT_TRUE(ZVImageBitmapCreate(w, h, bitmap));
    ZVImageBitmapFill(bitmap, pixel);
    ZVImageBitmapCheckTransparency(bitmap);
    return bitmap;
}

TEST_F(PaintSelectionTest, PasteCentresAndAlphaBoundsShrinkToThePixels)
{
    image->rect = {0, 0, 100, 50};
    ZVImageEndPainting(image);
    ZVImageBitmap *page = Filled(100, 50, 0xFF102030);
    ZVImagePaintSurface *surface = nullptr;
    ASSERT_TRUE(ZVImagePaintSurfaceCreate(image, page, surface));
    ZVImageBitmap *piece = Filled(10, 10, 0x80FF0000);
    ZVImagePaintPaste(surface, piece);
    EXPECT_EQ(surface->selection.x, 45);
    EXPECT_EQ(surface->selection.y, 20);
    EXPECT_NE(surface->state & kZVPaintFloating, 0u);
    // The floating pixels are premultiplied; what a caller gets back is straight again.
    EXPECT_EQ(ZVImageBitmapGetPixel(surface->floating, 0, 0), 0x80800000u);
    ZVImageBitmap *back = nullptr;
    ASSERT_TRUE(ZVImagePaintGetSelectionBitmap(surface, back));
    EXPECT_EQ(ZVImageBitmapGetPixel(back, 3, 3), 0x80FF0000u);
    ZVImageBitmapFree(back);
    ZVTool = kZVToolBrowse;
    ZVPaintState.saved_tool = 0;
    ZVImageRepRelease(surface);
    ZVImageBitmapFree(piece);
    ZVImageBitmapFree(page);

    struct Bounds
    {
        std::vector<std::pair<int, int>> marked;
        ZVRectangle expected;
    };
    const Bounds cases[] = {
        {{}, {0, 0, 0, 0}},
        {{{3, 2}}, {3, 2, 1, 1}},
        {{{1, 4}, {6, 1}}, {1, 1, 6, 4}},
        {{{0, 0}, {7, 5}}, {0, 0, 8, 6}},
    };
    for (const Bounds &c : cases)
    {
        ZVImageBitmap *bitmap = Filled(8, 6, 0);
        for (auto [x, y] : c.marked)
            ZVImageBitmapSetPixel(bitmap, uint32_t(x), uint32_t(y), 0x01000000);
        ZVImageBitmapCheckTransparency(bitmap);
        ZVRectangle got = ZVImagePaintAlphaBounds(bitmap, 0);
        EXPECT_EQ(std::vector<int>({got.x, got.y, got.width, got.height}),
                  std::vector<int>({c.expected.x, c.expected.y, c.expected.width, c.expected.height}))
            << c.marked.size();
        ZVImageBitmapFree(bitmap);
    }
    // An opaque bitmap is all inside.
    ZVImageBitmap *opaque = Filled(5, 4, 0xFF000000);
    ZVRectangle all = ZVImagePaintAlphaBounds(opaque, 0);
    EXPECT_EQ(all.width * 10 + all.height, 54);
    ZVImageBitmapFree(opaque);
}

TEST_F(PaintSelectionTest, TurningTheWholeImageSwapsItsSidesAboutItsCentre)
{
    ASSERT_TRUE(ZVImageMakeEditable(image));
    ZVImagePaintSurface *surface = ZVImageGetPaintSurface(image);
    ZVImagePaintRenewUndo(surface);
    ZVImageRotateSelection(image, 90);
    EXPECT_EQ(std::vector<int>({image->rect.x, image->rect.y, image->rect.width, image->rect.height}),
              std::vector<int>({25, 15, 30, 40}));
    EXPECT_EQ(surface->surface->width, 30u);
    // The undo record was renewed with the turned surface: an undo changes nothing.
    uint32_t corner = ZVImageBitmapGetPixel(surface->surface, 0, 0);
    EXPECT_TRUE(ZVUndolistUndo());
    EXPECT_EQ(surface->surface->width, 30u);
    EXPECT_EQ(ZVImageBitmapGetPixel(surface->surface, 0, 0), corner);

    // A fully transparent selection turns into nothing and changes nothing.
    ZVImageBitmapClear(surface->surface);
    surface->selection = {2, 2, 5, 9};
    surface->state |= kZVPaintSelectionShown;
    ZVImageRotateSelection(image, 90);
    EXPECT_EQ(std::vector<int>({surface->selection.x, surface->selection.y, surface->selection.width,
                                surface->selection.height}),
              std::vector<int>({2, 2, 5, 9}));
    EXPECT_EQ(image->rect.width, 30);
    ZVImagePaintCommitSelection(surface);

    // Undo does nothing while a drag goes on.
    ZVImageBitmapFill(surface->surface, 0xFF00FF00);
    ZVImagePaintRenewUndo(surface);
    ZVImageBitmapFill(surface->surface, 0xFFFF0000);
    surface->state |= kZVPaintDragging;
    ZVImagePaintUndo(surface);
    EXPECT_EQ(ZVImageBitmapGetPixel(surface->surface, 1, 1), 0xFFFF0000u);
    surface->state &= ~kZVPaintDragging;
    ZVImagePaintUndo(surface);
    EXPECT_EQ(ZVImageBitmapGetPixel(surface->surface, 1, 1), 0xFF00FF00u);
}

// A floating selection turned a quarter stays inside the surface, and one larger than the
// surface keeps its centre part.
TEST_F(PaintSelectionTest, AFloatingSelectionTurnsInsideTheSurface)
{
    ASSERT_TRUE(ZVImageMakeEditable(image));
    ZVImagePaintSurface *surface = ZVImageGetPaintSurface(image);
    ZVImageBitmap *strip = Filled(36, 4, 0xFF0000FF);
    ZVImageBitmapSetPixel(strip, 17, 0, 0xFFFFFFFF);
    ZVImagePaintPaste(surface, strip);
    ZVImageBitmapFree(strip);
    EXPECT_EQ(surface->selection.x, 2);
    ZVImageRotateSelection(image, 90);
    // 4 x 36 turned: 30 high at most, moved inside; the surface keeps its size.
    EXPECT_EQ(std::vector<int>({surface->selection.x, surface->selection.y, surface->selection.width,
                                surface->selection.height}),
              std::vector<int>({18, 0, 4, 30}));
    EXPECT_EQ(image->rect.width, 40);
    ZVTool = kZVToolBrowse;
    ZVPaintState.saved_tool = 0;
}
} // namespace
