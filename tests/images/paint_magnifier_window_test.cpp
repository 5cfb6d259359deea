// The magnifier under the virtual X server. A click with the Control key and the pencil opens
// the substack "Magnify" around the point: its size and the magnified area follow from the
// image's size and the visible part of it. A capture of the magnifier must equal the capture of
// the image's own window over the area, every pixel an 8 x 8 block (the same area one pixel
// over is the negative control). A click of the real pointer in the magnifier paints the image
// pixel under it, which both the export and the magnifier show; a second Control click closes it.
#include "images/paint_fixture.h"

#include "controls/magnifier/magnifier.h"
#include "images/paint_magnifier.h"
#include "stacks/control_draw.h"
#include "stacks/redraw.h"
#include "stacks/stack_services.h"
#include "stacks/stack_window.h"

using namespace painttest;

namespace
{
// argv: the magnifier capture, the image window capture, the area's left and top on the card.
const char *const kViewJudge = R"(
import sys
from PIL import Image
view = Image.open(sys.argv[1]).convert('RGB')
card = Image.open(sys.argv[2]).convert('RGB')
x, y = int(sys.argv[3]), int(sys.argv[4])
w, h = view.size[0] // 8, view.size[1] // 8
def reference(dx):
    return card.crop((x + dx, y, x + dx + w, y + h)).resize((w * 8, h * 8), Image.NEAREST)
def differing(im):
    return sum(1 for a, b in zip(view.getdata(), im.getdata()) if max(abs(p - q) for p, q in zip(a, b)) > 2)
print(view.size[0], view.size[1], differing(reference(0)), 'refused' if differing(reference(1)) > 0 else 'passed')
)";

// argv: the export. The line from image pixel (13, 7) to (18, 7) in the pen colour: red pixels
// along it, none away from it.
const char *const kPaintedJudge = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGBA')
red = {(x, y) for y in range(im.size[1]) for x in range(im.size[0])
       if (lambda p: p[0] > 200 and p[1] < 60 and p[2] < 60 and p[3] > 200)(im.getpixel((x, y)))}
along = {(x, y) for (x, y) in red if 12 <= x <= 19 and 6 <= y <= 8}
print(len(along) >= 5, len(red - along))
)";

class MagnifierWindowTest : public PaintTest
{
protected:
    ZVStack *magnify = nullptr;
    ZVMagnifier *magnifier = nullptr;
    std::vector<std::string> shots;

    void SetUp() override
    {
        PaintTest::SetUp();
        if (HasFatalFailure())
            return;
        // The windows draw their cards.
        UseStackRedraws();
        magnify = MakeStack("Magnify", 1);
        magnify->rect = {0, 0, 256, 256};
        magnify->flags |= kZVObjectFlagVisible;
        magnify->curcard->rect = {0, 0, 512, 512};
        magnifier = new ZVMagnifier();
        magnifier->id = ZVStackNextId(magnify);
        magnifier->rect = {0, 0, 512, 512};
        magnifier->flags |= kZVObjectFlagVisible;
        ZVStackAppendControl(magnify, magnifier);
        ASSERT_TRUE(ZVCardAppendRefId(magnify->curcard, magnifier->id));
        ZVStackAppendSubstack(stack, magnify);
    }
    void TearDown() override
    {
        for (const std::string &shot : shots)
            std::remove(shot.c_str());
        ZVImageCloseMagnifier(image, false);
        if (magnify != nullptr)
        {
            if (magnify->opened != 0)
                magnify->close();
            ZVStackDestroyWindow(magnify);
            ZVStackRemoveSubstack(stack, magnify);
            magnify->owner = magnify;
        }
        PaintTest::TearDown();
    }

    void Drain()
    {
        for (int pass = 0; pass < 3; pass++)
        {
            ZVPlatformWindowSystemSync();
            for (int i = 0; i < 10; i++)
                ZVDisplayCurrent->Wait(0.01, true, true);
        }
    }
    std::string Id(ZVStack *of) { return std::to_string(ZVDisplayCurrent->GetWindowHandle(of->window)); }
    std::string Capture(ZVStack *of)
    {
        ZVStackDirtyAll(of);
        Drain();
        ZVPlatformWindowFlushDrawing();
        ZVPlatformWindowSystemSync();
        std::string path = ::testing::TempDir() + "zv_magnifier_" + std::to_string(getpid()) + "_" +
                           std::to_string(shots.size()) + ".png";
        shots.push_back(path);
        xvfb::Tool("import -window " + Id(of) + " png:" + path);
        return path;
    }
    std::string Verdict()
    {
        ZVRectangle area = ZVImageMagnifier.area;
        std::string view = Capture(magnify), card = Capture(stack);
        std::vector<std::string> lines = RunPython(
            kViewJudge, {view, card, std::to_string(image->rect.x + area.x), std::to_string(image->rect.y + area.y)});
        return lines.empty() ? "" : lines[0];
    }
    std::string Geometry()
    {
        const ZVRectangle &a = ZVImageMagnifier.area;
        return std::to_string(magnify->rect.width) + "x" + std::to_string(magnify->rect.height) + " " +
               std::to_string(a.x) + "," + std::to_string(a.y) + "," + std::to_string(a.width) + "," +
               std::to_string(a.height);
    }
};

struct OpenCase
{
    uint16_t width, height; // the image's
    const char *click;      // on the card, with the Control key
    const char *expected;   // the magnifier's size and the area
};

// The window is min(side, 32) x 8 a side; the area is centred on the point and kept inside the
// image.
TEST_F(MagnifierWindowTest, AControlClickOpensTheMagnifierAroundThePoint)
{
    // Before any image is magnified the magnifier ignores the pointer.
    EXPECT_FALSE(magnifier->mousemove(10, 10));
    EXPECT_FALSE(magnifier->mousedown(1));
    const OpenCase cases[] = {
        {40, 30, "44,35", "256x240 8,0,32,30"}, // centred across, the whole height
        {40, 30, "22,22", "256x240 0,0,32,30"}, // at the top left edge
        {40, 30, "59,49", "256x240 8,0,32,30"}, // at the bottom right edge
        {20, 10, "25,25", "160x80 0,0,20,10"},  // smaller than the window: the whole image
    };
    for (const OpenCase &c : cases)
    {
        SCOPED_TRACE(c.click);
        image->rect = {20, 20, c.width, c.height};
        Refill();
        ZVTool = 15; // pencil
        ASSERT_EQ(Script(std::string("click at ") + c.click + " with controlKey"), "");
        EXPECT_TRUE(ZVImageIsMagnified(image));
        EXPECT_TRUE(magnify->opened != 0);
        EXPECT_EQ(Geometry(), c.expected);
        // The same click closes it again.
        ASSERT_EQ(Script(std::string("click at ") + c.click + " with controlKey"), "");
        EXPECT_FALSE(ZVImageIsMagnified(image));
        EXPECT_TRUE(magnify->opened == 0);
    }
    image->rect = {20, 20, uint16_t(kWidth), uint16_t(kHeight)};
}

TEST_F(MagnifierWindowTest, TheViewEnlargesTheCardAndThePointerPaintsThroughIt)
{
    Refill();
    ZVTool = 15; // pencil
    ASSERT_EQ(Script("set the penColor to \"255,0,0\"\nclick at 44,35 with controlKey"), "");
    ASSERT_TRUE(ZVImageIsMagnified(image));
    ASSERT_EQ(Geometry(), "256x240 8,0,32,30");
    // Beside the image's window rather than over it, for the captures.
    xvfb::Tool("xdotool windowmove --sync " + Id(magnify) + " 600 100");
    Drain();
    EXPECT_EQ(Verdict(), "256 240 0 refused");

    // The magnifier point (43, 59) is image pixel (8 + 43 / 8, 0 + 59 / 8) = (13, 7); (83, 59) is
    // (18, 7).
    std::string id = Id(magnify);
    for (const std::string &step : {"mousemove --window " + id + " 43 59", std::string("mousedown 1"),
                                    "mousemove --window " + id + " 63 59", "mousemove --window " + id + " 83 59",
                                    std::string("mouseup 1")})
    {
        xvfb::Tool("xdotool " + step);
        Drain();
    }
    EXPECT_EQ(Script("export image \"P\" to file FILE0 as png"), "");
    EXPECT_EQ(RunPython(kPaintedJudge, {File(0)}), std::vector<std::string>{"True 0"});
    // The view shows the painted block as the image's window shows the pixel.
    EXPECT_EQ(Verdict(), "256 240 0 refused");
}
} // namespace
