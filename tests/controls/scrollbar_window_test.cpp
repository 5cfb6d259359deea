// A progress bar in a real stack window under a virtual X server, driven by a script loop as an
// installer drives one: after each step the loop asks the stack for a capture of the window, and
// the captures show the bar filling step by step; the half-way one matches a capture kept in the
// repository.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "controls/controls_install.h"
#include "stacks/control_draw.h"
#include "controls/scrollbar/scrollbar.h"
#include "display/display_gtk.h"
#include "stacks/stack_window.h"
#include "display/theme.h"
#include "display/xvfb.h"
#include "stacks/redraw.h"
#include "engine/engine.h"
#include "system/system.h"
#include "objects/object_appearance.h"
#include "platform/window.h"
#include "stacks/open_stacks.h"
#include "stacks/stack_fixture.h"
#include "stacks/stack_services.h"
#include "support/picture_judge.h"
#include "support/python_judge.h"

namespace
{
using namespace stacktest;

// A stack that answers the "snap" command by capturing its window as the server shows it.
class SnappingStack : public ListeningStack
{
public:
    std::vector<std::string> shots;

    ZVExecStatus handle(uint32_t kind, ZVNameRef message, ZVParameter *parameters, ZVScriptObject *pass_from) override
    {
        if (Text(message) != "snap")
            return ListeningStack::handle(kind, message, parameters, pass_from);
        Capture();
        return kZVExecStatusNormal;
    }
    // The window as the server shows it, in a file removed at the end of the test.
    std::string Capture()
    {
        for (int i = 0; i < 3; i++)
        {
            ZVPlatformWindowFlushDrawing();
            ZVPlatformWindowSystemSync();
            usleep(20000);
        }
        std::string path = ::testing::TempDir() + "zv_progress_window_" + std::to_string(getpid()) + "_" +
                           std::to_string(shots.size()) + ".png";
        xvfb::Tool("import -window " + std::to_string(ZVDisplayCurrent->GetWindowHandle(window)) + " png:" + path);
        shots.push_back(path);
        return path;
    }
};

class ScrollbarWindowTest : public StackFixture
{
protected:
    SnappingStack *stack = nullptr;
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
        UseStackRedraws();
        saved_look = ZVLookAndFeel;
        ZVLookAndFeel = kZVLookAndFeelWindows95;
        stack = MakeStack<SnappingStack>("Main", 1);
        stack->mode = kZVStackModeToplevel;
        stack->rect = {100, 100, 300, 100};
        stack->flags |= kZVObjectFlagVisible;
        ZVDefaultStack = stack;
        ASSERT_TRUE(ZVStackCreateWindow(stack));
        ZVStackOpenWindow(stack, false);
        ZVPlatformWindowSystemSync();
        for (int pass = 0; pass < 20; pass++)
            ZVDisplayCurrent->Wait(0.01, true, true);
    }
    void TearDown() override
    {
        for (std::string &shot : stack->shots)
            std::remove(shot.c_str());
        for (ZVStack *made_stack : made)
            ZVStackDestroyWindow(made_stack);
        ZVDisplayRelease();
        ZVLookAndFeel = saved_look;
        StackFixture::TearDown();
    }
};

TEST_F(ScrollbarWindowTest, AProgressBarDrivenByAScriptLoopRedrawsAsItMoves)
{
    ZVScrollbar *bar = new ZVScrollbar();
    bar->id = ZVStackNextId(stack);
    ZVObjectSetNameFromCString(bar, "Progress");
    bar->rect = {20, 40, 244, 16};
    bar->borderwidth = 2;
    ZVStackAppendControl(stack, bar);
    ASSERT_TRUE(ZVCardAppendRefId(stack->curcard, bar->id));
    ZVColor blue = {0x0000FF, 0, 0, 0xFFFF, 0};
    ASSERT_TRUE(ZVObjectSetColorSlot(bar, kZVColorSlotHilite, &blue, nullptr));
    stack->opened++;
    stack->curcard->open();
    ZVStacklistAdd(ZVOpenStacks, stack);
    ZVStackDirtyAll(stack);
    ASSERT_GT(bar->opened, 0u);
    RunStackTest(stack, "on test\nset the style of scrollbar \"Progress\" to \"progress\"\n"
                        "set the endvalue of scrollbar \"Progress\" to 4\n"
                        "repeat with i = 0 to 4\nset the thumbposition of scrollbar \"Progress\" to i\nsnap\n"
                        "end repeat\nend test\n");
    ASSERT_EQ(stack->shots.size(), 5u);
    // Blue pixels along the bar's middle row of each capture; the half-way capture against the
    // reference (ZV_WRITE_REFERENCES set writes it instead).
    std::string reference = std::string(ZV_TEST_SOURCE_DIR) + "/tests/controls/references/scrollbar_window.png";
    std::string write = getenv("ZV_WRITE_REFERENCES") != nullptr ? "half.save(sys.argv[1])\n" : "";
    std::vector<std::string> args = {reference};
    args.insert(args.end(), stack->shots.begin(), stack->shots.end());
    std::vector<std::string> lines = RunPython(
        "import sys\nimport numpy as np\nfrom PIL import Image\n"
        "shots = [Image.open(p).convert('RGB').crop((0, 0, 300, 100)) for p in sys.argv[2:]]\n"
        "def blue(im):\n    a = np.asarray(im).astype(int)[48]\n    return int(((a[:, 2] > 200) & (a[:, 0] < 60)).sum())\n"
        "print(' '.join(str(blue(s)) for s in shots))\nhalf = shots[2]\n" + write +
            "a = np.asarray(half).astype(np.int64)\n"
            "b = np.asarray(Image.open(sys.argv[1]).convert('RGB')).astype(np.int64)\n"
            "print(int((np.abs(a - b).max(axis=2) > 48).sum()))\n",
        args);
    ASSERT_EQ(lines.size(), 2u);
    std::vector<int> counts;
    for (size_t at = 0; at < lines[0].size();)
    {
        size_t end = lines[0].find(' ', at);
        counts.push_back(std::stoi(lines[0].substr(at, end - at)));
        at = end == std::string::npos ? lines[0].size() : end + 1;
    }
    ASSERT_EQ(counts.size(), 5u) << lines[0];
    EXPECT_EQ(counts[0], 0) << lines[0];
    for (size_t i = 1; i < counts.size(); i++)
        EXPECT_GT(counts[i], counts[i - 1]) << lines[0];
    // Full: the blocks span the inner width (238) less the gaps between them.
    EXPECT_GT(counts[4], 238 * 2 / 3) << lines[0];
    EXPECT_LE(std::stoi(lines[1]), 12);
    // Each capture judged from the geometry: equal blue blocks with gaps of 2 from the inner left
    // (x 23, 3 in from the bar) up to i quarters of the inner width (238) and no blue beyond;
    // the empty bar shows none. The faults: a block past the position, the last block gone.
    for (size_t i = 0; i < stack->shots.size(); i++)
    {
        std::string geometry = "end = 23 + 238 * " + std::to_string(i) + " // 4\n";
        const char *check = R"PY(
row = (a[48, :, 2] > 200) & (a[48, :, 0] < 60)
found = runs(row[:300])
step = found[1][0] - found[0][0] if len(found) > 1 else 0
want(all(r[0] == 23 + i * step and (r[1] == step - 2 or i == len(found) - 1) for i, r in enumerate(found)),
     'blocks from x 23 with gaps of 2: %s' % found)
want(not row[end + 1:].any() and not row[:23].any(), 'no blue outside 23..%d' % end)
want(end == 23 or (found and abs(found[-1][0] + found[-1][1] - end) <= 1), 'blue up to %d: %s' % (end, found))
)PY";
        std::vector<std::string> faults = {geometry + "fill((end + 9, 45, 6, 10), (0, 0, 255))"};
        if (i > 0)
            faults.push_back(geometry + "fill((max(end - 8, 23), 43, 8, 10), 'white')");
        SCOPED_TRACE("capture " + std::to_string(i));
        EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(JudgePictureFile(stack->shots[i], geometry + check, faults), faults.size());
    }
    stack->curcard->close();
    stack->opened--;
    ZVStacklistRemove(ZVOpenStacks, stack);
}
// Under the GTK theme a scrollbar draws the part under the pointer hovered: xdotool moves onto
// its right arrow and the arrow changes (as in the capture kept in the repository), moves off and
// it is plain again; a click there steps the thumb.
TEST_F(ScrollbarWindowTest, ThemedScrollbarHighlightsThePartUnderThePointer)
{
    ZVThemeInitialize();
    ASSERT_NE(ZVCurrentTheme, nullptr);
    ZVScrollbar *bar = new ZVScrollbar();
    bar->id = ZVStackNextId(stack);
    ZVObjectSetNameFromCString(bar, "Bar");
    bar->rect = {20, 40, 200, 16};
    ZVStackAppendControl(stack, bar);
    ASSERT_TRUE(ZVCardAppendRefId(stack->curcard, bar->id));
    stack->opened++;
    stack->curcard->open();
    ZVStacklistAdd(ZVOpenStacks, stack);
    ZVStackDirtyAll(stack);
    ASSERT_TRUE(ZVScrollbarIsThemed(bar));
    std::string id = std::to_string(ZVDisplayCurrent->GetWindowHandle(stack->window));
    auto settle = [&](auto done) {
        for (int pass = 0; pass < 200 && !done(); pass++)
            ZVDisplayCurrent->Wait(0.01, true, true);
        ZVRedrawUpdateScreen();
    };
    xvfb::Tool("xdotool mousemove --window " + id + " 120 90");
    settle([&] { return false; });
    std::string plain = stack->Capture();
    xvfb::Tool("xdotool mousemove --window " + id + " 212 48");
    settle([&] { return bar->hover == kZVThemePartSecondArrow; });
    EXPECT_EQ(bar->hover, kZVThemePartSecondArrow);
    std::string hovered = stack->Capture();
    xvfb::Tool("xdotool mousemove --window " + id + " 120 90");
    settle([&] { return bar->hover == 0; });
    EXPECT_EQ(bar->hover, 0);
    std::string left = stack->Capture();
    xvfb::Tool("xdotool mousemove --window " + id + " 212 48 click 1");
    settle([&] { return bar->thumbpos == 512; });
    EXPECT_DOUBLE_EQ(bar->thumbpos, 512);

    // Pixels changed on the arrow (204..220 across, 40..56 down) and nowhere else of the bar; the
    // hovered bar against the reference (ZV_WRITE_REFERENCES set writes it instead).
    std::string reference = std::string(ZV_TEST_SOURCE_DIR) + "/tests/controls/references/scrollbar_hover.png";
    std::string write = getenv("ZV_WRITE_REFERENCES") != nullptr ? "crop(paths[1]).save(sys.argv[1])\n" : "";
    std::vector<std::string> lines = RunPython(
        "import sys\nimport numpy as np\nfrom PIL import Image\n"
        "def crop(p):\n    return Image.open(p).convert('RGB').crop((20, 40, 220, 56))\n"
        "paths = sys.argv[2:5]\np, hv, l = [np.asarray(crop(x)).astype(int) for x in paths]\n" + write +
            "d = np.abs(hv - p).max(axis=2) > 8\n"
            "print(int(d[:, 184:].sum()), int(d[:, :180].sum()), int((np.abs(l - p).max(axis=2) > 8).sum()))\n"
            "ref = np.asarray(Image.open(sys.argv[1]).convert('RGB')).astype(int)\n"
            "print(int((np.abs(hv - ref).max(axis=2) > 48).sum()))\n",
        {reference, plain, hovered, left});
    ASSERT_EQ(lines.size(), 2u);
    int on_arrow = 0, elsewhere = 0, after = 0;
    ASSERT_EQ(sscanf(lines[0].c_str(), "%d %d %d", &on_arrow, &elsewhere, &after), 3) << lines[0];
    EXPECT_GT(on_arrow, 10) << lines[0];
    EXPECT_EQ(elsewhere, 0) << lines[0];
    EXPECT_EQ(after, 0) << lines[0];
    EXPECT_LE(std::stoi(lines[1]), 12);
    // The hovered capture judged from the bar's rectangle: its end arrows point away from the
    // track, left at 24..36 and right at 204..218. The faults: the right arrow turned round,
    // the left one painted out.
    const char *arrows = R"PY(
want(chevron(a, (24, 44, 12, 12)) == 'left', 'the left arrow points left: %s' % chevron(a, (24, 44, 12, 12)))
want(chevron(a, (204, 44, 14, 12)) == 'right', 'the right arrow points right: %s' % chevron(a, (204, 44, 14, 12)))
)PY";
    const std::vector<std::string> faults = {
        "im.paste(im.crop((204, 44, 218, 56)).transpose(Image.FLIP_LEFT_RIGHT), (204, 44))",
        "fill((24, 44, 12, 12), at(array(im), 40, 50))",
    };
    EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(JudgePictureFile(hovered, arrows, faults), faults.size());
    stack->curcard->close();
    stack->opened--;
    ZVStacklistRemove(ZVOpenStacks, stack);
    ZVThemeFinalize();
}
} // namespace
