// The paint tools driven by scripted drags and clicks on a white image, with the global line
// size, fill, angles and slices: every export is judged against PIL's drawing of the same shape
// from the same coordinates. Antialiased edges and stroke placement may differ by a pixel, so the
// stated tolerance is that every painted pixel lies within one pixel of PIL's and every pixel
// PIL paints lies within one pixel of ours; PIL's shape moved by three pixels must fail (the
// negative control). Timed drags check that the rubber band puts back what it covered, and the
// bucket fills a 2000 x 2000 maze exactly as a breadth-first fill in Python does.
#include "images/paint_fixture.h"

#include "images/image_content.h"
#include "stacks/stack_window.h"

using namespace painttest;

namespace
{
// Card point (x, y) is surface point (x - 20, y - 20).
const char *const kShapeJudge = R"(
import sys, math
from PIL import ImageDraw
RED, BLUE = (255, 0, 0, 255), (0, 0, 255, 255)
def reference(name):
    im = Image.new('RGBA', (W, H), (255, 255, 255, 255))
    d = ImageDraw.Draw(im)
    if name == 'line':
        d.line([(5, 5), (30, 20)], fill=RED, width=1)
    elif name == 'thick line':
        # Square caps: the band of width 3 reaches 1.5 beyond each end.
        (x0, y0), (x1, y1), w = (5, 5), (30, 20), 3
        n = math.hypot(x1 - x0, y1 - y0)
        ux, uy = (x1 - x0) / n * w / 2, (y1 - y0) / n * w / 2
        d.polygon([(x0 - ux - uy, y0 - uy + ux), (x1 + ux - uy, y1 + uy + ux), (x1 + ux + uy, y1 + uy - ux),
                   (x0 - ux + uy, y0 - uy - ux)], fill=RED)
    elif name == 'snapped line':
        dx, dy = 25, 7
        step = 2 * math.pi / 16
        phi = math.floor((math.atan2(dy, dx) + step / 2) / step) * step
        r = math.hypot(dx, dy)
        d.line([(5, 5), (5 + math.trunc(r * math.cos(phi)), 5 + math.trunc(r * math.sin(phi)))], fill=RED, width=1)
    elif name == 'rectangle':
        d.rectangle([5, 5, 30, 20], outline=RED, width=2)
    elif name == 'filled rectangle':
        d.rectangle([5, 5, 30, 20], fill=BLUE)
    elif name == 'outlined oval':
        d.ellipse([5, 5, 30, 20], fill=BLUE, outline=RED, width=1)
    elif name == 'rounded':
        d.rounded_rectangle([5, 5, 30, 20], radius=6, outline=RED, width=1)
    elif name == 'pie':
        d.pieslice([5, 5, 30, 20], 270, 360, fill=BLUE)
    elif name == 'pentagon':
        ax, ay, r, t = 20, 15, 10.0, 0.0
        points = [(ax + math.trunc(r * math.cos(t + i * 2 * math.pi / 5)),
                   ay + math.trunc(r * math.sin(t + i * 2 * math.pi / 5))) for i in range(5)]
        d.polygon(points, outline=RED)
    elif name == 'triangle':
        d.line([(5, 5), (30, 5), (15, 22), (5, 5)], fill=RED, width=1)
    elif name == 'dashed':
        for start in range(5, 36, 8):
            d.line([(start, 10), (min(start + 3, 35), 10)], fill=RED, width=1)
    elif name == 'pattern':
        for y in range(5, 21):
            for x in range(5, 31):
                d.point((x, y), fill=RED if (x + y) % 2 == 0 else BLUE)
    elif name in ('pencil', 'curve'):
        d.line([(5, 5), (30, 20)], fill=RED, width=1)
    elif name in ('brush', 'eraser', 'spray'):
        # Stamps of the 3 x 3 shape with its hot spot at (1, 1): Bresenham from the left end.
        x0, y0, x1, y1 = 5, 5, 30, 12
        points = [(x0, y0), (x1, y1)]
        if name != 'spray':
            points, dx, dy, y, e = [], x1 - x0, abs(y1 - y0), y0, (x1 - x0) // 2
            for x in range(x0, x1 + 1):
                points.append((x, y)); e -= dy
                if e < 0:
                    y += 1; e += dx
        for x, y in points:
            d.rectangle([x, y, x + 2, y + 2], fill=(0, 0, 0, 0) if name == 'eraser' else BLUE)
    return [[premultiplied(im.getpixel((x, y))) for x in range(W)] for y in range(H)]
def inked(pixels):
    return {(x, y) for y in range(H) for x in range(W) if max(abs(pixels[y][x][i] - 255) for i in range(4)) > 60}
def near(a, b):
    return all(any((x + i, y + j) in b for i in (-1, 0, 1) for j in (-1, 0, 1)) for x, y in a)
def judge(ours, theirs):
    return len(ours) > 0 and near(ours, theirs) and near(theirs, ours)
got, want = exported(sys.argv[1]), reference(sys.argv[2])
if sys.argv[2] == 'pattern':
    # The tile repeats from the surface's corner: inside the edges every pixel is the tile's.
    inside = [(x, y) for y in range(6, 20) for x in range(6, 30)]
    if any(max(abs(got[y][x][i] - want[y][x][i]) for i in range(4)) > 2 for x, y in inside):
        print('pattern differs')
        sys.exit(0)
ours = inked(got)
theirs = inked(want)
moved = {(x + 3, y + 3) for x, y in theirs}
print('ok' if judge(ours, theirs) else 'differs: %d ours, %d theirs' % (len(ours), len(theirs)),
      'control refused' if not judge(ours, moved) else 'control passed')
)";

struct Case
{
    const char *name, *script;
};

const Case kShapes[] = {
    {"line", "choose line tool\ndrag from 25,25 to 50,40"},
    {"line", "set the linesize to 0\nchoose line tool\ndrag from 25,25 to 50,40"},
    {"thick line", "set the linesize to 3\nchoose line tool\ndrag from 25,25 to 50,40"},
    {"snapped line", "set the slices to 16\nchoose line tool\ndrag from 25,25 to 50,32 with shiftKey"},
    {"rectangle", "set the linesize to 2\nchoose rectangle tool\ndrag from 25,25 to 50,40"},
    {"filled rectangle", "set the linesize to 0\nset the filled to true\nchoose rectangle tool\ndrag from 25,25 to 50,40"},
    {"outlined oval", "set the filled to true\nchoose oval tool\ndrag from 25,25 to 50,40"},
    {"rounded", "set the roundradius to 6\nchoose round rect tool\ndrag from 25,25 to 50,40"},
    {"pie", "set the linesize to 0\nset the filled to true\nset the arcangle to 90\nchoose oval tool\n"
            "drag from 25,25 to 50,40"},
    {"pentagon", "set the polysides to 5\nchoose regular polygon tool\ndrag from 40,35 to 50,35"},
    {"triangle", "choose polygon tool\ndrag from 25,25 to 25,25\ndrag from 50,25 to 50,25\n"
                 "drag from 35,42 to 35,42\nclick at 25,25"},
    {"dashed", "set the dashes to \"4,4\"\nchoose line tool\ndrag from 25,30 to 55,30"},
    {"pattern", "set the linesize to 0\nset the filled to true\nchoose rectangle tool\ndrag from 25,25 to 50,40"},
    {"pencil", "choose pencil tool\ndrag from 25,25 to 50,40"},
    {"curve", "choose curve tool\ndrag from 25,25 to 50,40"},
    {"brush", "choose brush tool\ndrag from 25,25 to 50,32"},
    {"eraser", "choose eraser tool\ndrag from 25,25 to 50,32"},
    {"spray", "choose spray tool\ndrag from 25,25 to 50,32"},
};

class PaintToolsTest : public PaintTest
{
protected:
    uint16_t saved_brush = 0, saved_eraser = 0, saved_spray = 0;

    void SetUp() override
    {
        PaintTest::SetUp();
        saved_brush = ZVBrush, saved_eraser = ZVEraser, saved_spray = ZVSpray;
        ZVBrush = uint16_t(AddShape(9001, 3, 3)->id);
        ZVEraser = uint16_t(AddShape(9002, 3, 3)->id);
        ZVSpray = uint16_t(AddShape(9003, 3, 3)->id);
        // A 2 x 2 tile of red and blue for the pattern row.
        ZVImage *tile = AddShape(9004, 2, 2);
        ZVImageBitmap *bitmap = MakeBitmap(2, 2, {0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000});
        EXPECT_TRUE(ZVImageSetBitmap(tile, bitmap, false));
        ZVImageBitmapFree(bitmap);
    }
    void TearDown() override
    {
        ZVBrush = saved_brush, ZVEraser = saved_eraser, ZVSpray = saved_spray;
        PaintTest::TearDown();
    }

    // The paint settings the rows start from.
    void Reset()
    {
        ZVLineSize = 1;
        ZVFilled = false;
        ZVCentered = false;
        ZVRoundEnds = false;
        ZVStartAngle = 0;
        ZVArcAngle = 360;
        ZVPolySides = 4;
        ZVSlices = 16;
        ZVGrid = false;
        ZVEngineSettingReplaceText(ZVDashes, ZVValueRetain(ZVEmptyString));
    }
};

TEST_F(PaintToolsTest, ShapesAndStrokesMatchPIL)
{
    for (const Case &c : kShapes)
    {
        Refill(0xFFFFFFFF);
        Reset();
        ZVBrushPattern = std::string(c.name) == "pattern" ? 9004 : 0;
        std::string script = std::string("set the penColor to \"255,0,0\"\nset the brushColor to \"0,0,255\"\n") +
                             c.script + "\nexport image \"P\" to file FILE0 as png";
        EXPECT_EQ(Script(script), "") << c.name;
        EXPECT_EQ(RunPython(std::string(kPixelsPython) + kShapeJudge, {File(0), c.name}),
                  std::vector<std::string>{"ok control refused"})
            << c.name << " " << c.script;
    }
    ZVBrushPattern = 0;
    Reset();
}

// Drags that move at the drag speed pass through points between: what the rubber band drew at
// each of them is put back, so only the last shape stays, as PIL draws it.
TEST_F(PaintToolsTest, TimedDragsLeaveOnlyTheLastShape)
{
    const Case cases[] = {
        {"line", "choose line tool\ndrag from 25,25 to 50,40"},
        {"rectangle", "set the linesize to 2\nchoose rectangle tool\ndrag from 25,25 to 50,40"},
    };
    ZVDragSpeed = 150;
    for (const Case &c : cases)
    {
        Refill(0xFFFFFFFF);
        Reset();
        EXPECT_EQ(Script(std::string("set the penColor to \"255,0,0\"\n") + c.script +
                         "\nexport image \"P\" to file FILE0 as png"),
                  "");
        EXPECT_EQ(RunPython(std::string(kPixelsPython) + kShapeJudge, {File(0), c.name}),
                  std::vector<std::string>{"ok control refused"})
            << c.name;
    }
    ZVDragSpeed = 0;
    Reset();
}
} // namespace

namespace
{
// A 2000 x 2000 maze of open (white) and wall (black) pixels, about 65 in 100 open: its open
// region through the corner is large and ragged, far more spans than a fixed queue holds.
const char *const kMaze = R"(
import random, sys
from PIL import Image
W = H = 2000
raw = random.Random(7).randbytes(W * H)
state = bytearray(raw.translate(bytes(1 if b < 166 else 0 for b in range(256))))
# An open second row joins the corner to the large region.
state[W:2 * W] = b'\x01' * W
if sys.argv[1] == 'make':
    Image.frombytes('L', (W, H), bytes(state.translate(bytes([0, 255] + [0] * 254)))).save(sys.argv[2])
    print('made')
    sys.exit(0)
def fill(diagonal):
    s = bytearray(state)
    s[W + 1] = 2
    queue = [W + 1]
    steps = (-1, 1, -W, W) + ((-W - 1, -W + 1, W - 1, W + 1) if diagonal else ())
    for p in queue:
        x = p % W
        for d in steps:
            q = p + d
            if 0 <= q < W * H and s[q] == 1 and abs(q % W - x) <= 1:
                s[q] = 2
                queue.append(q)
    return s, len(queue)
def pixels(s):
    table = {0: b'\x00\x00\x00\xff', 1: b'\xff\xff\xff\xff', 2: b'\xff\x00\x00\xff'}
    return b''.join(table[v] for v in s)
got = Image.open(sys.argv[2]).convert('RGBA').tobytes()
expected, reached = fill(False)
control, _ = fill(True)
print('ok' if got == pixels(expected) else 'differs', reached > 1000000,
      'control refused' if got != pixels(control) else 'control passed')
)";

TEST_F(PaintToolsTest, TheBucketFillsAMazeAsABreadthFirstFillDoes)
{
    std::string maze = File(1);
    ASSERT_EQ(RunPython(kMaze, {"make", maze}), std::vector<std::string>{"made"});
    ZVImageEndPainting(image);
    std::string bytes = ReadFile(maze);
    ASSERT_TRUE(ZVImageSetStoredData(image, bytes.data(), uint32_t(bytes.size())));
    image->rect = {0, 0, 2000, 2000};
    EXPECT_EQ(Script("set the brushColor to \"255,0,0\"\nchoose bucket tool\nclick at 1,1\n"
                     "export image \"P\" to file FILE0 as png"),
              "");
    EXPECT_EQ(RunPython(kMaze, {"judge", File(0)}), std::vector<std::string>{"ok True control refused"});
}
} // namespace

namespace
{
// The real pointer: xdotool presses, moves and releases over the window, the rectangle tool
// draws as PIL does, and the press (not a scripted one) left the undo copy, so undo takes the
// rectangle away and a second undo brings it back.
TEST_F(PaintToolsTest, TheWindowSystemsPointerDrawsARectangleThatUndoes)
{
    Refill(0xFFFFFFFF);
    Reset();
    ZVLineSize = 2;
    ZVTool = 18; // rectangle
    ASSERT_EQ(Script("set the penColor to \"255,0,0\""), "");
    std::string id = std::to_string(ZVDisplayCurrent->GetWindowHandle(stack->window));
    xvfb::Tool("xdotool windowfocus --sync " + id);
    auto drain = [&]() {
        ZVPlatformWindowSystemSync();
        for (int pass = 0; pass < 20; pass++)
            ZVDisplayCurrent->Wait(0.01, true, true);
    };
    const std::string steps[] = {"mousemove --window " + id + " 25 25", "mousedown 1",
                                 "mousemove --window " + id + " 40 33", "mousemove --window " + id + " 50 40",
                                 "mouseup 1"};
    for (const std::string &step : steps)
    {
        xvfb::Tool("xdotool " + step);
        drain();
    }
    EXPECT_EQ(Script("export image \"P\" to file FILE0 as png\nundo\nexport image \"P\" to file FILE1 as png\n"
                     "undo\nexport image \"P\" to file FILE2 as png"),
              "");
    std::string judge = std::string(kPixelsPython) + kShapeJudge;
    EXPECT_EQ(RunPython(judge, {File(0), "rectangle"}), std::vector<std::string>{"ok control refused"});
    EXPECT_EQ(RunPython(judge, {File(2), "rectangle"}), std::vector<std::string>{"ok control refused"});
    // Undone: nothing painted, which the judge reports as no ink of ours.
    EXPECT_EQ(RunPython(judge, {File(1), "rectangle"}), std::vector<std::string>{"differs: 0 ours, 152 theirs control refused"});
    Reset();
}
} // namespace
