// An animated GIF in an image control of a real stack window under a virtual X server: the
// display's timer moves the image on to its next frame, and captures of the window taken at two
// frames show each frame's colour; the second matches a capture kept in the repository.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "controls/controls_install.h"
#include "stacks/control_draw.h"
#include "display/display_gtk.h"
#include "stacks/stack_window.h"
#include "display/xvfb.h"
#include "stacks/redraw.h"
#include "engine/engine.h"
#include "system/system.h"
#include "images/image_control.h"
#include "images/image_rep.h"
#include "images/image_test_support.h"
#include "platform/window.h"
#include "stacks/open_stacks.h"
#include "stacks/stack_fixture.h"
#include "stacks/stack_services.h"
#include "support/picture_judge.h"
#include "support/python_judge.h"

namespace
{
using namespace stacktest;

// Four frames of 40 x 30: red, green, blue, white, each shown 500 ms, repeated for ever.
const char *const kGIFMaker = R"(
import sys
from PIL import Image
colours = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]
frames = [Image.new('RGB', (40, 30), c).convert('P') for c in colours]
frames[0].save(sys.argv[1], 'GIF', save_all=True, append_images=frames[1:], duration=500, loop=0)
print('made')
)";

class ImageWindowTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    std::vector<std::string> shots;
    uint16_t saved_look = 0;

    void SetUp() override
    {
        StackFixture::SetUp();
        ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        ASSERT_TRUE(ZVDisplayNoneCreate());
        ASSERT_TRUE(ZVDisplayGtkCreate());
        InstallScriptServices();
        ZVControlsInitialize();
        ZVImagesInitialize();
        ZVImageRepCacheStart();
        UseStackRedraws();
        saved_look = ZVLookAndFeel;
        ZVLookAndFeel = kZVLookAndFeelWindows95;
        stack = MakeStack("Main", 1);
        stack->mode = kZVStackModeToplevel;
        stack->rect = {100, 100, 120, 90};
        stack->flags |= kZVObjectFlagVisible;
        ZVDefaultStack = stack;
        ASSERT_TRUE(ZVStackCreateWindow(stack));
        ZVStackOpenWindow(stack, false);
        ZVPlatformWindowSystemSync();
        Pump(0.2);
    }
    void TearDown() override
    {
        for (std::string &shot : shots)
            std::remove(shot.c_str());
        for (ZVStack *made_stack : made)
            ZVStackDestroyWindow(made_stack);
        ZVDisplayRelease();
        ZVLookAndFeel = saved_look;
        StackFixture::TearDown();
    }

    // Runs the display's event and timer loop for about the time given.
    void Pump(double seconds)
    {
        for (int pass = 0; pass < int(seconds / 0.01); pass++)
            ZVDisplayCurrent->Wait(0.01, true, true);
    }

    std::string Capture()
    {
        for (int i = 0; i < 3; i++)
        {
            ZVPlatformWindowFlushDrawing();
            ZVPlatformWindowSystemSync();
            usleep(20000);
        }
        std::string path = ::testing::TempDir() + "zv_image_window_" + std::to_string(getpid()) + "_" +
                           std::to_string(shots.size()) + ".png";
        xvfb::Tool("import -window " + std::to_string(ZVDisplayCurrent->GetWindowHandle(stack->window)) + " png:" + path);
        shots.push_back(path);
        return path;
    }
};

TEST_F(ImageWindowTest, AnAnimatedGIFAdvancesItsFrames)
{
    std::string gif = ::testing::TempDir() + "zv_image_window_" + std::to_string(getpid()) + ".gif";
    ASSERT_EQ(RunPython(kGIFMaker, {gif}), std::vector<std::string>{"made"});
    ZVImage *image = new ZVImage();
    image->id = ZVStackNextId(stack);
    ZVObjectSetNameFromCString(image, "anim");
    image->rect = {20, 20, 40, 30};
    ZVStackAppendControl(stack, image);
    ASSERT_TRUE(ZVCardAppendRefId(stack->curcard, image->id));
    stack->opened++;
    stack->curcard->open();
    ZVStacklistAdd(ZVOpenStacks, stack);
    EXPECT_EQ(RunStackTest(stack, "on test\nset the filename of image \"anim\" to \"" + gif +
                                      "\"\nput the framecount of image \"anim\" & \",\" & the result\nend test\n"),
              "4,");
    ZVStackDirtyAll(stack);
    Pump(0.05);
    ASSERT_EQ(image->current_frame, 0);
    std::string first = Capture();
    // The timer moves the image on; wait for the second frame, a little into its showing.
    for (int pass = 0; pass < 300 && image->current_frame != 1; pass++)
        ZVDisplayCurrent->Wait(0.01, true, true);
    ASSERT_EQ(image->current_frame, 1);
    Pump(0.05);
    std::string second = image->current_frame == 1 ? Capture() : "";
    ASSERT_FALSE(second.empty());
    // Each capture's picture area in its frame's colour, the rest of the card unchanged; the
    // second capture against the reference (ZV_WRITE_REFERENCES set writes it instead).
    std::string reference = std::string(ZV_TEST_SOURCE_DIR) + "/tests/images/references/animated_gif_frame.png";
    std::string write = getenv("ZV_WRITE_REFERENCES") != nullptr ? "b.save(sys.argv[3])\n" : "";
    std::vector<std::string> lines = RunPython(
        "import sys\nimport numpy as np\nfrom PIL import Image\n"
        "a = Image.open(sys.argv[1]).convert('RGB').crop((0, 0, 120, 90))\n"
        "b = Image.open(sys.argv[2]).convert('RGB').crop((0, 0, 120, 90))\n" + write +
            "def mean(im):\n    x = np.asarray(im).astype(int)[22:48, 22:58].reshape(-1, 3).mean(axis=0)\n"
            "    return ','.join(str(int(round(v))) for v in x)\n"
            "print(mean(a))\nprint(mean(b))\n"
            "outside = lambda im: np.asarray(im).astype(int)[60:90, :]\n"
            "print(int((np.abs(outside(a) - outside(b)) > 0).sum()))\n"
            "r = np.asarray(Image.open(sys.argv[3]).convert('RGB')).astype(int)\n"
            "print(int((np.abs(np.asarray(b).astype(int) - r).max(axis=2) > 32).sum()))\n",
        {first, second, reference});
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "255,0,0");
    EXPECT_EQ(lines[1], "0,255,0");
    EXPECT_EQ(lines[2], "0");
    EXPECT_LE(std::stoi(lines[3]), 12);
    // Each capture judged from the image's rectangle (20, 20, 40, 30): all of it in its frame's
    // colour, to the pixel, and the card outside it one plain colour. The faults: the picture a
    // pixel off its place, a strip of it in the other frame's colour.
    const char *check_pattern = R"PY(
want(like(a, (20, 20, 40, 30), colour, 12) == 1.0, 'the whole rectangle in the frame colour')
card = at(a, 5, 5)
rest = a[:90, :120].copy()
rest[20:50, 20:60] = card
want(like(rest, (0, 0, 120, 90), card, 12) == 1.0, 'the card plain outside the rectangle')
)PY";
    const struct
    {
        std::string path, colour, other;
    } shots[] = {{first, "(255, 0, 0)", "(0, 255, 0)"}, {second, "(0, 255, 0)", "(255, 0, 0)"}};
    for (const auto &shot : shots)
    {
        std::string colour = "colour = " + shot.colour + "\n";
        const std::vector<std::string> faults = {colour + "move((20, 20, 40, 30), 1, 1, at(array(im), 5, 5))",
                                                 colour + "fill((20, 44, 40, 6), " + shot.other + ")"};
        EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(JudgePictureFile(shot.path, colour + check_pattern, faults), faults.size());
    }
    stack->curcard->close();
    stack->opened--;
    ZVStacklistRemove(ZVOpenStacks, stack);
    std::remove(gif.c_str());
}
} // namespace
