// The colour palette in a real stack window under the virtual X server: a capture shows the
// display's fixed palette as a 16 x 16 grid, row after row from the top left, each cell where
// the control's rectangle divides it; a click of the browse tool picks the colour under it,
// tells the palette's script "mouseDown" 1 and outlines that cell with a bevel. The transposed
// grid, and a cell not picked, are the negative controls.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "controls/color_palette/color_palette.h"
#include "controls/controls_install.h"
#include "display/display.h"
#include "display/display_gtk.h"
#include "display/image_display.h"
#include "display/xvfb.h"
#include "engine/engine.h"
#include "platform/window.h"
#include "stacks/control_draw.h"
#include "stacks/open_stacks.h"
#include "stacks/redraw.h"
#include "stacks/stack_fixture.h"
#include "stacks/stack_services.h"
#include "stacks/stack_window.h"
#include "support/python_judge.h"
#include "system/system.h"

namespace
{
using namespace stacktest;

// Argument 1 the capture, 2 the palette's 256 colours as hex words, 3 the picked index or -1.
const char *const kGridJudge = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
colours = [tuple(bytes.fromhex(w)[1:]) for w in sys.argv[2].split(',')]
picked = int(sys.argv[3])
X, Y, W, H, B = 20, 20, 160, 160, 2
cw, ch = W - 2 * B, H - 2 * B
def cell(r, c):
    left, top = c * cw // 16, r * ch // 16
    return X + B + left, Y + B + top, (c + 1) * cw // 16 - left, (r + 1) * ch // 16 - top
def centres(order):
    return all(im.getpixel((x + w // 2, y + h // 2)) == colours[order(r, c)]
               for r in range(16) for c in range(16) for x, y, w, h in [cell(r, c)])
def outlined(i):
    x, y, w, h = cell(i // 16, i % 16)
    edge = [im.getpixel((x, y + h // 2)), im.getpixel((x + w // 2, y)), im.getpixel((x + w - 1, y + h // 2))]
    return any(p != colours[i] for p in edge)
print(centres(lambda r, c: r * 16 + c), centres(lambda r, c: c * 16 + r),
      outlined(picked) if picked >= 0 else '-', outlined(picked + 1) if picked >= 0 else '-')
)";

// The stack is 200 x 200 and holds one palette at (20, 20) sized 160 x 160 with a border width of
// 2. The judge script keeps the same numbers as X, Y, W, H and B, and the click point in the test
// depends on them too, so they have to change together.
class ColorPaletteWindowTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    ZVColorPalette *palette = nullptr;
    // Stays empty until Judge has run. Later calls in the same process reuse the path, so removing
    // one file is enough.
    std::string shot;
    uint16_t saved_look = 0;

    void SetUp() override
    {
        StackFixture::SetUp();
        ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
        // The system object is global, so it is initialized only when an earlier test has not
        // already done so.
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        ASSERT_TRUE(ZVDisplayNoneCreate());
        ASSERT_TRUE(ZVDisplayGtkCreate());
        InstallScriptServices();
        ZVControlsInitialize();
        UseStackRedraws();
        saved_look = ZVLookAndFeel;
        ZVLookAndFeel = kZVLookAndFeelWindows95;
        ZVTool = kZVToolBrowse;
        stack = MakeStack("Main", 1);
        stack->mode = kZVStackModeToplevel;
        stack->rect = {100, 100, 200, 200};
        stack->flags |= kZVObjectFlagVisible;
        palette = new ZVColorPalette();
        // The id has to be set before the card's reference is added below, because the card refers
        // to the palette by that id.
        palette->id = ZVStackNextId(stack);
        palette->rect = {20, 20, 160, 160};
        palette->borderwidth = 2;
        palette->flags |= kZVObjectFlagVisible;
        // The border is not shown but its width stays 2, and the judge still insets the grid by 2
        // on each side, leaving 156 x 156 for the cells.
        palette->flags &= ~uint32_t(kZVObjectFlagShowBorder);
        ZVStackAppendControl(stack, palette);
        ASSERT_TRUE(ZVCardAppendRefId(stack->curcard, palette->id));
        ZVDefaultStack = stack;
        ASSERT_TRUE(ZVStackCreateWindow(stack));
        ZVStackOpenWindow(stack, false);
        stack->opened++;
        stack->curcard->open();
        ZVStacklistAdd(ZVOpenStacks, stack);
        ZVPlatformWindowSystemSync();
        Pump(0.2);
    }
    void TearDown() override
    {
        if (!shot.empty())
            std::remove(shot.c_str());
        // Windows are destroyed while the display still exists; releasing it comes after.
        for (ZVStack *made_stack : made)
            ZVStackDestroyWindow(made_stack);
        ZVDisplayRelease();
        ZVLookAndFeel = saved_look;
        StackFixture::TearDown();
    }

    // The pass count is truncated: 0.2 gives 20 waits, and anything below 0.01 gives none.
    void Pump(double seconds)
    {
        for (int pass = 0; pass < int(seconds / 0.01); pass++)
            ZVDisplayCurrent->Wait(0.01, true, true);
    }

    // The judge's verdict on a capture of the window.
    std::string Judge(int picked)
    {
        // Everything is marked dirty first, so the pump that follows redraws the whole stack
        // before the capture.
        ZVStackDirtyAll(stack);
        Pump(0.1);
        // The capture is taken by a separate process, so drawing is flushed and synced, with at
        // least 60 ms in all for it to reach the window.
        for (int i = 0; i < 3; i++)
        {
            ZVPlatformWindowFlushDrawing();
            ZVPlatformWindowSystemSync();
            usleep(20000);
        }
        shot = ::testing::TempDir() + "zv_palette_" + std::to_string(getpid()) + ".png";
        xvfb::Tool("import -window " + std::to_string(ZVDisplayCurrent->GetWindowHandle(stack->window)) + " png:" + shot);
        std::string colours;
        for (uint32_t i = 0; i < 256; i++)
        {
            char word[16];
            // Eight hex digits per colour, with a comma before all but the first. The judge drops
            // the leading byte and compares the other three as red, green and blue.
            snprintf(word, sizeof word, "%s%08x", i == 0 ? "" : ",", ZVDisplayGetPaletteColor(i).pixel);
            colours += word;
        }
        std::vector<std::string> lines = RunPython(kGridJudge, {shot, colours, std::to_string(picked)});
        // An empty verdict matches no expected string, so a judge that printed nothing fails the
        // test.
        return lines.empty() ? "" : lines[0];
    }
};

TEST_F(ColorPaletteWindowTest, TheGridShowsThePaletteAndAClickPicksAColour)
{
    uint32_t columns = 0, rows = 0;
    ZVColorPaletteGrid(32, columns, rows);
    EXPECT_EQ(columns * rows, 256u);
    ZVColorPaletteGrid(4, columns, rows);
    // Packs both counts into one number: 404 means 4 columns and 4 rows.
    EXPECT_EQ(columns * 100 + rows, 404u);
    // With -1 the outline checks are skipped and print dashes. Row order must match and the
    // transposed order must not.
    EXPECT_EQ(Judge(-1), "True False - -");

    ZVStringRef script = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("on mouseDown b\nglobal gHeard\nput \"down\" && b into gHeard\nend mouseDown",
                                          script));
    ASSERT_TRUE(ZVObjectSetScriptText(palette, script));
    ZVValueRelease(script);
    // The cell of row 3, column 5: cells are 9 or 10 pixels, so (20 + 2 + 5 * 9.75 + 4).
    EXPECT_EQ(RunStackTest(stack, "on test\nglobal gHeard\nclick at 75,57\nput gHeard\nend test\n"), "down 1");
    // Row 37 * 16 / 160 = 3 and column 55 * 16 / 160 = 5, so the index is 53. The border is
    // ignored here, but dividing the inner 156 pixels gives the same cell for this point.
    uint32_t index = uint32_t((57 - 20) * 16 / 160) * 16 + uint32_t((75 - 20) * 16 / 160);
    EXPECT_EQ(index, 3u * 16 + 5);
    EXPECT_EQ(palette->color, ZVDisplayGetPaletteColor(index).pixel);
    // Cell 53 is outlined and its neighbour 54 is not. The grid still matches because the judge
    // samples cell centres, which the bevel leaves alone.
    EXPECT_EQ(Judge(int(index)), "True False True False");
}
} // namespace
