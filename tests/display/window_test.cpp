// The window display under a virtual X server: its screen as xdpyinfo reports it, and stacks
// opened in each mode, whose windows xwininfo and xprop see with the stack's size and place,
// the window type of the mode, the owner window that keeps dialogs, palettes and sheets above
// it, and the opacity of a translucent stack.
#include <gtest/gtest.h>

#include <string>

#include "display/display_gtk.h"
#include "stacks/stack_window.h"
#include "display/xvfb.h"
#include "stacks/redraw.h"
#include "graphics/region.h"
#include "graphics/screen_context.h"
#include "graphics/tile_cache.h"
#include "objects/property_redraw.h"
#include "platform/window.h"
#include "script/object_services.h"
#include "stacks/card.h"
#include "stacks/card_change.h"
#include "stacks/open_stacks.h"
#include "stacks/stack_services.h"
#include <sys/stat.h>
#include "stacks/stack_fixture.h"
#include "support/python_judge.h"
#include "support/redraw_doubles.h"
#include "support/wired_scope.h"

#include <algorithm>
#include <fstream>

namespace
{
using namespace stacktest;

class WindowTest : public StackFixture
{
protected:
    void SetUp() override
    {
        StackFixture::SetUp();
        ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
        ASSERT_TRUE(ZVDisplayNoneCreate());
        ASSERT_TRUE(ZVDisplayGtkCreate());
    }
    void TearDown() override
    {
        for (ZVStack *stack : made)
            ZVStackDestroyWindow(stack);
        ZVDisplayRelease();
        StackFixture::TearDown();
    }

    ZVStack *Stack(const char *name, int32_t mode, ZVRectangle rect)
    {
        ZVStack *stack = MakeStack(name, 1);
        stack->mode = mode;
        stack->rect = rect;
        return stack;
    }

    static std::string Id(ZVStack *stack)
    {
        return std::to_string(ZVDisplayCurrent->GetWindowHandle(stack->window));
    }
};

TEST_F(WindowTest, TheDisplayKnowsItsScreen)
{
    ZVDisplay *display = ZVDisplayCurrent;
    std::string info = xvfb::Tool("xdpyinfo");
    ASSERT_NE(info.find("dimensions:    1280x1024 pixels"), std::string::npos) << info;
    EXPECT_EQ(display->GetWidth(), xvfb::kWidth);
    EXPECT_EQ(display->GetHeight(), xvfb::kHeight);
    EXPECT_EQ(display->GetWidthMM(), xvfb::NumberAfter(info, "pixels ("));
    const ZVDisplayInfo *screens = nullptr;
    ASSERT_EQ(ZVDisplayGetScreens(screens, false), 1u);
    EXPECT_EQ(screens[0].index, 0u);
    EXPECT_EQ(screens[0].viewport.width, xvfb::kWidth);
    EXPECT_EQ(screens[0].workarea.height, xvfb::kHeight);
    EXPECT_EQ(screens[0].scale, 1.0f);
    double scale = 0;
    EXPECT_TRUE(ZVDisplayGetMaxPixelScale(scale));
    EXPECT_EQ(scale, 1.0);

    // A rectangle beyond the right edge comes back, never past the left one.
    struct Bound
    {
        ZVRectangle rect;
        int16_t x, y;
    };
    const Bound kBounds[] = {
        {{1200, 10, 200, 100}, 1080, 10}, {{-50, -20, 100, 100}, 0, 0}, {{100, 10, 2000, 100}, 0, 10},
    };
    for (const Bound &b : kBounds)
    {
        ZVRectangle rect = b.rect;
        display->BoundWindowRect(rect, false, kZVStackModeToplevel);
        EXPECT_EQ(rect.x, b.x) << b.rect.x;
        EXPECT_EQ(rect.y, b.y) << b.rect.x;
    }
    // The pointer goes where it is put; the beep settings read back.
    display->SetMouse({321, 123});
    ZVPlatformWindowSystemSync();
    int16_t x = 0, y = 0;
    display->QueryMouse(x, y);
    EXPECT_EQ(x, 321);
    EXPECT_EQ(y, 123);
    EXPECT_NE(xvfb::Tool("xdotool getmouselocation").find("x:321 y:123"), std::string::npos);
    display->SetBeepAttribute(38, -1);
    display->SetBeepAttribute(39, -1);
    int32_t value = 0;
    display->GetBeepAttribute(38, value);
    EXPECT_EQ(value, 1440);
    display->GetBeepAttribute(39, value);
    EXPECT_EQ(value, 1000);
    display->GetBeepAttribute(37, value);
    EXPECT_EQ(value, 100);
}

struct ModeCase
{
    int32_t mode;
    const char *type;   // the window type xprop shows
    bool owned;         // WM_TRANSIENT_FOR names the main stack's window
    bool unmanaged;     // override-redirect: no window manager places it
};

const ModeCase kModes[] = {
    {kZVStackModeToplevel, "_NET_WM_WINDOW_TYPE_NORMAL", false, false},
    {kZVStackModeModeless, "_NET_WM_WINDOW_TYPE_DIALOG", true, false},
    {kZVStackModePalette, "_NET_WM_WINDOW_TYPE_UTILITY", true, false},
    {kZVStackModeModal, "_NET_WM_WINDOW_TYPE_DIALOG", true, false},
    {kZVStackModeSheet, "_NET_WM_WINDOW_TYPE_DIALOG", true, false},
    {kZVStackModeDrawer, "_NET_WM_WINDOW_TYPE_UTILITY", true, false},
    {kZVStackModePulldown, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", false, true},
    {kZVStackModePopup, "_NET_WM_WINDOW_TYPE_POPUP_MENU", false, true},
    {kZVStackModeOption, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", false, true},
    {kZVStackModeCascade, "_NET_WM_WINDOW_TYPE_POPUP_MENU", false, true},
    {kZVStackModeCombo, "_NET_WM_WINDOW_TYPE_COMBO", false, true},
};

TEST_F(WindowTest, StacksOpenInEachModeWithTheirPlaceTypeAndOwner)
{
    ZVStack *main = Stack("Main", kZVStackModeToplevel, {40, 30, 400, 300});
    ZVDefaultStack = main;
    ASSERT_TRUE(ZVStackCreateWindow(main));
    ZVStackOpenWindow(main, false);
    int16_t offset = 0;
    for (const ModeCase &c : kModes)
    {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        offset = int16_t(offset + 20);
        ZVRectangle rect = {int16_t(300 + offset), int16_t(200 + offset), uint16_t(150 + offset), uint16_t(100 + offset / 2)};
        ZVStack *stack = Stack(("S" + std::to_string(c.mode)).c_str(), c.mode, rect);
        ASSERT_TRUE(ZVStackCreateWindow(stack));
        ZVStackOpenWindow(stack, c.unmanaged);
        ZVPlatformWindowSystemSync();

        std::string info = xvfb::Tool("xwininfo -id " + Id(stack));
        EXPECT_EQ(xvfb::NumberAfter(info, "Absolute upper-left X:"), rect.x) << info;
        EXPECT_EQ(xvfb::NumberAfter(info, "Absolute upper-left Y:"), rect.y) << info;
        EXPECT_EQ(xvfb::NumberAfter(info, "Width:"), rect.width) << info;
        EXPECT_EQ(xvfb::NumberAfter(info, "Height:"), rect.height) << info;
        EXPECT_NE(info.find("Map State: IsViewable"), std::string::npos) << info;
        EXPECT_NE(info.find(std::string("Override Redirect State: ") + (c.unmanaged ? "yes" : "no")), std::string::npos)
            << info;

        std::string props = xvfb::Tool("xprop -id " + Id(stack));
        EXPECT_NE(props.find("_NET_WM_WINDOW_TYPE(ATOM) = " + std::string(c.type)), std::string::npos) << props;
        long owner = xvfb::NumberAfter(props, "WM_TRANSIENT_FOR(WINDOW): window id # ");
        EXPECT_EQ(owner, c.owned ? long(ZVDisplayCurrent->GetWindowHandle(main->window)) : -1) << props;
        if (c.mode == kZVStackModeModal || c.mode == kZVStackModeSheet)
            EXPECT_NE(props.find("_NET_WM_STATE_MODAL"), std::string::npos) << props;

        // The display finds the stack by its window and reads its geometry back.
        EXPECT_EQ(ZVStackFindByWindow(stack->window), stack);
        ZVRectangle back = ZVStackGetWindowRect(stack);
        EXPECT_EQ(back.x, rect.x);
        EXPECT_EQ(back.width, rect.width);
        ZVDisplayCloseWindow(stack->window);
    }
}

TEST_F(WindowTest, GeometryOpacityAndShapeReachTheWindow)
{
    ZVStack *stack = Stack("Glass", kZVStackModeToplevel, {100, 100, 300, 200});
    stack->blendlevel = 50;
    stack->flags |= kZVStackFlagResizable;
    ASSERT_TRUE(ZVStackCreateWindow(stack));
    ZVStackOpenWindow(stack, false);
    ZVPlatformWindowSystemSync();
    std::string props = xvfb::Tool("xprop -id " + Id(stack) + " _NET_WM_WINDOW_OPACITY");
    long opacity = xvfb::NumberAfter(props, "= ");
    EXPECT_NEAR(double(opacity) / 0xFFFFFFFFu, 0.5, 0.01) << props;

    ZVRectangle moved = ZVStackSetWindowGeometry(stack, {150, 120, 320, 240});
    ZVPlatformWindowSystemSync();
    std::string info = xvfb::Tool("xwininfo -id " + Id(stack));
    EXPECT_EQ(xvfb::NumberAfter(info, "Absolute upper-left X:"), 150) << info;
    EXPECT_EQ(xvfb::NumberAfter(info, "Width:"), 320) << info;
    EXPECT_EQ(xvfb::NumberAfter(info, "Height:"), 240) << info;
    EXPECT_EQ(moved.width, 320);

    const ZVPlatformRect shape[] = {{0, 0, 100, 50}, {50, 50, 100, 50}};
    ZVPlatformWindowSetShape(ZVDisplayPlatformWindow(stack->window), shape, 2);
    ZVPlatformWindowSystemSync();
    std::string shaped = xvfb::Tool("xwininfo -shape -id " + Id(stack));
    EXPECT_NE(shaped.find("Window shape extents:  150x100+0+0"), std::string::npos) << shaped;
}

// What the redraw keeps for a stack (its update region, its layer ids) goes with the stack's
// window, whichever road takes the window: a close with destroyWindow set, or the stack's
// deletion. A close that keeps the window keeps it too.
TEST_F(WindowTest, TheRedrawForgetsAStackWhoseWindowGoes)
{
    struct Case
    {
        const char *what;
        bool destroy_window; // the stack's destroyWindow
        bool deleted;        // the stack is deleted rather than closed
        bool window_stays;
    };
    const Case cases[] = {
        {"closed keeping its window", false, false, true},
        {"closed with destroyWindow", true, false, false},
        {"deleted while open", false, true, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        ZVStack *stack = Stack(c.what, kZVStackModeToplevel, {120, 110, 200, 150});
        if (c.destroy_window)
            stack->flags |= kZVStackFlagDestroyWindow;
        ASSERT_TRUE(ZVStackCreateWindow(stack));
        ZVStackOpenWindow(stack, false);
        stack->opened = 1;
        stack->curcard->open();
        ZVStacklistAdd(ZVOpenStacks, stack);
        ZVPlatformWindowSystemSync();
        std::string id = Id(stack);
        ZVRedrawStackDirtyRect(stack, {10, 10, 50, 40});
        ASSERT_TRUE(ZVRedrawStackIsKept(stack));
        if (c.deleted)
        {
            made.erase(std::find(made.begin(), made.end(), stack));
            ZVObjectDelete(stack);
            ZVObjectFreeScheduled();
        }
        else
        {
            stack->close();
            EXPECT_EQ(stack->window != nullptr, c.window_stays);
        }
        EXPECT_EQ(ZVRedrawStackIsKept(stack), c.window_stays);
        // The X server agrees on whether the window is still there.
        ZVPlatformWindowSystemSync();
        std::string info = xvfb::Tool("xwininfo -id " + id);
        EXPECT_EQ(info.find("No such window") == std::string::npos, c.window_stays) << info;
    }
}

// ---- Drawing a stack window ----------------------------------------------------------------------

// The card's controls of this test draw a filled rectangle in their colour.
struct Swatch
{
    ZVObject *object;
    ZVColor color;
    uint32_t draws = 0;
};
std::vector<Swatch *> s_swatches;

void DrawSwatch(ZVObject *control, ZVDrawingContext *context, const ZVRectangle &)
{
    for (Swatch *swatch : s_swatches)
        if (swatch->object == control)
        {
            swatch->draws++;
            context->SetForeground(swatch->color);
            context->SetFillStyle(0, nullptr, 0, 0);
            context->FillRect(control->rect, false);
        }
}

ZVColor Rgb(uint8_t r, uint8_t g, uint8_t b)
{
    return ZVColor{(uint32_t(r) << 16) | (uint32_t(g) << 8) | b, uint16_t(r * 257), uint16_t(g * 257),
                   uint16_t(b * 257), 0};
}

class StackDrawingTest : public WindowTest
{
protected:
    TestRedrawControls swatch_drawing{DrawSwatch};
    ZVWiredScope<ZVRedrawControls> drawing{ZVTheRedrawControls, &swatch_drawing};
    ZVStack *stack = nullptr;
    std::string dir;
    void SetUp() override
    {
        WindowTest::SetUp();
        UseStackRedraws();
        dir = ::testing::TempDir() + "zv_window_draw_" + std::to_string(getpid());
        mkdir(dir.c_str(), 0700);
    }
    void TearDown() override
    {
        if (stack != nullptr)
        {
            stack->curcard->close();
            stack->opened = 0;
            ZVStacklistRemove(ZVOpenStacks, stack);
        }
        for (Swatch *swatch : s_swatches)
            delete swatch;
        s_swatches.clear();
        ZVRedrawResetLockScreen();
        // The captures stay for a look when something failed.
        if (!HasFailure())
            xvfb::Tool("rm -rf '" + dir + "'");
        WindowTest::TearDown();
    }

    Swatch *AddSwatch(const char *name, ZVRectangle rect, ZVColor color)
    {
        TestControl *control = Place(stack, stack->curcard, kZVObjectTypeButton, name);
        control->rect = rect;
        control->flags |= kZVObjectFlagVisible;
        control->blendlevel = 100;
        control->ink = 3;
        Swatch *swatch = new Swatch{control, color};
        s_swatches.push_back(swatch);
        return swatch;
    }

    // Draws what is due and shows it.
    void Update()
    {
        ZVRedrawUpdateScreen();
        for (int i = 0; i < 5; i++)
        {
            ZVPlatformWindowFlushDrawing();
            ZVPlatformWindowSystemSync();
            usleep(20000);
        }
    }

    // The window as the X server shows it, as a PNG file.
    std::string Capture(const char *name)
    {
        std::string path = dir + "/" + name + ".png";
        std::string out = xvfb::Tool("import -window " + Id(stack) + " png:" + path);
        EXPECT_EQ(access(path.c_str(), R_OK), 0) << out;
        return path;
    }

    // The card as the engine draws it without the window: raw premultiplied words.
    std::string Snapshot(const char *name)
    {
        uint32_t width = stack->rect.width, height = stack->rect.height;
        ZVSnapshotContext context(width, height, true);
        ZVCardRenderDirect(stack, &context, {0, 0, uint16_t(width), uint16_t(height)});
        ZVGfxContext *gfx = context.GetGfxContext();
        std::vector<uint32_t> pixels(size_t(width) * height);
        ZVGfxContext *copy;
        EXPECT_TRUE(ZVGfxContextCreateWithPixels(width, height, width * 4, pixels.data(), true, copy));
        ZVGfxImage *image;
        ZVGfxContextCopyImage(gfx, image);
        ZVGfxContextDrawImage(copy, image, {0, 0, float(width), float(height)}, 0);
        ZVGfxImageRelease(image);
        ZVGfxContextRelease(copy);
        std::string path = dir + "/" + name + ".raw";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(pixels.data()), pixels.size() * 4);
        return path;
    }

    // Compares regions (x, y, width, height) of a capture and a snapshot; answers one line per
    // region: the share of pixels that differ by more than the tolerance in any channel.
    std::vector<std::string> Compare(const std::string &capture, const std::string &snapshot,
                                     const std::string &regions)
    {
        std::string program =
            "import sys\nimport numpy as np\nfrom PIL import Image\n"
            "shot = np.asarray(Image.open(sys.argv[1]).convert('RGB')).astype(int)\n"
            "h, w = shot.shape[0], shot.shape[1]\n"
            "raw = np.fromfile(sys.argv[2], dtype='<u4').reshape(h, w)\n"
            "ref = np.stack([(raw >> 16) & 255, (raw >> 8) & 255, raw & 255], axis=-1).astype(int)\n"
            "Image.fromarray(ref.astype(np.uint8)).save(sys.argv[2] + '.png')\n"
            "for x, y, rw, rh in [" + regions + "]:\n"
            "    d = np.abs(shot[y:y+rh, x:x+rw] - ref[y:y+rh, x:x+rw]).max(axis=-1)\n"
            "    print('%.4f' % (d > 2).mean())\n";
        return RunPython(program, {capture, snapshot});
    }

    static std::string PixelAt(const std::string &png, int x, int y)
    {
        std::vector<std::string> lines = RunPython(
            "import sys\nfrom PIL import Image\nprint('%d,%d,%d' % Image.open(sys.argv[1]).convert('RGB').getpixel((" +
                std::to_string(x) + ", " + std::to_string(y) + ")))\n",
            {png});
        return lines.empty() ? "" : lines[0];
    }
};

TEST_F(StackDrawingTest, TheWindowShowsTheCardFromItsTilesAndFollowsChangesWhenUnlocked)
{
    stack = Stack("Painted", kZVStackModeToplevel, {200, 150, 240, 160});
    stack->flags |= kZVObjectFlagVisible;
    ZVColor back = Rgb(230, 220, 90);
    ASSERT_TRUE(ZVObjectSetColorSlot(stack->curcard, kZVColorSlotBack, &back, nullptr));
    Swatch *red = AddSwatch("Red", {20, 30, 60, 40}, Rgb(200, 30, 40));
    Swatch *blue = AddSwatch("Blue", {150, 90, 70, 50}, Rgb(30, 60, 210));
    ASSERT_TRUE(ZVStackCreateWindow(stack));
    ZVStackOpenWindow(stack, false);
    stack->opened = 1;
    stack->curcard->open();
    ZVStacklistAdd(ZVOpenStacks, stack);
    ZVPlatformWindowSystemSync();
    ZVStackDirtyAll(stack);
    // Without a compositor the card is drawn straight onto the window.
    Update();
    EXPECT_EQ(ZVStackGetTileCache(stack), nullptr);
    EXPECT_EQ(red->draws, 1u);
    const std::string regions = "(0, 0, 240, 160), (20, 30, 60, 40), (150, 90, 70, 50), (80, 0, 70, 160)";
    std::string direct = Capture("direct");
    std::vector<std::string> differ = Compare(direct, Snapshot("direct"), regions);
    ASSERT_EQ(differ.size(), 4u);
    for (const std::string &share : differ)
        EXPECT_EQ(share, "0.0000");

    // With the software compositor the window is composited from cached tiles; the capture and
    // the engine's own snapshot of the card agree over the card, each swatch and the strip
    // between them.
    ASSERT_TRUE(ZVStackSetCompositorType(stack, kZVCompositorTypeSoftware));
    Update();
    ASSERT_NE(ZVStackGetTileCache(stack), nullptr);
    EXPECT_TRUE(ZVTileCacheIsValid(ZVStackGetTileCache(stack)));
    EXPECT_GT(ZVTileCacheGetBytesUsed(ZVStackGetTileCache(stack)), 0u);
    EXPECT_LE(ZVTileCacheGetBytesUsed(ZVStackGetTileCache(stack)), ZVTileCacheGetCacheLimit(ZVStackGetTileCache(stack)));
    std::string first = Capture("first");
    differ = Compare(first, Snapshot("first"), regions);
    ASSERT_EQ(differ.size(), 4u);
    for (const std::string &share : differ)
        EXPECT_EQ(share, "0.0000");
    EXPECT_EQ(PixelAt(first, 50, 50), "200,30,40");
    EXPECT_EQ(PixelAt(first, 5, 5), "230,220,90");

    // While the screen is locked a changed control waits; unlocking shows it.
    ZVRedrawLockScreen();
    blue->color = Rgb(20, 160, 60);
    ZVControlLayerRedrawAll(blue->object);
    uint32_t drawn = blue->draws;
    Update();
    EXPECT_EQ(blue->draws, drawn);
    EXPECT_EQ(PixelAt(Capture("locked"), 180, 110), "30,60,210");
    ZVRedrawUnlockScreen();
    Update();
    EXPECT_EQ(blue->draws, drawn + 1);
    std::string after = Capture("after");
    EXPECT_EQ(PixelAt(after, 180, 110), "20,160,60");
    differ = Compare(after, Snapshot("after"), regions);
    ASSERT_EQ(differ.size(), 4u);
    for (const std::string &share : differ)
        EXPECT_EQ(share, "0.0000");

    // A moved control: its old place shows the card again.
    ZVRectangle old = red->object->rect;
    red->object->rect = {100, 20, 40, 30};
    ZVControlLayerRedrawExtent(red->object, old);
    Update();
    std::string moved = Capture("moved");
    EXPECT_EQ(PixelAt(moved, 30, 50), "230,220,90");
    EXPECT_EQ(PixelAt(moved, 110, 30), "200,30,40");
    differ = Compare(moved, Snapshot("moved"), regions);
    ASSERT_EQ(differ.size(), 4u);
    for (const std::string &share : differ)
        EXPECT_EQ(share, "0.0000");

    // A small move through the property setters' road: the old rectangle marked, then the
    // control redrawn in place; the tiles it shares with its old place are drawn again.
    old = red->object->rect;
    red->object->rect = {105, 24, 40, 30};
    ZVTheObjectRedrawHost.Get().InvalidateStackRect(red->object, old);
    ZVObjectRedrawIfOpenControl(red->object);
    Update();
    std::string returned = Capture("returned");
    EXPECT_EQ(PixelAt(returned, 102, 22), "230,220,90");
    EXPECT_EQ(PixelAt(returned, 142, 50), "200,30,40");
    differ = Compare(returned, Snapshot("returned"), regions);
    ASSERT_EQ(differ.size(), 4u);
    for (const std::string &share : differ)
        EXPECT_EQ(share, "0.0000");

    // A window mask made from an engine region becomes the window's shape.
    ZVRegionRef mask;
    ASSERT_TRUE(ZVRegionCreate(mask));
    ZVRegionSetRect(mask, {0, 0, 120, 80});
    ZVRegionAddRect(mask, {120, 80, 120, 80});
    ZVWinRegionRef shape;
    ASSERT_TRUE(ZVWinRegionFromRegion(mask, shape));
    ASSERT_TRUE(ZVWinRegionSetWindowShape(ZVDisplayPlatformWindow(stack->window), shape));
    ZVPlatformWindowSystemSync();
    std::string shaped = xvfb::Tool("xwininfo -shape -id " + Id(stack));
    EXPECT_NE(shaped.find("Window shape extents:  240x160+0+0"), std::string::npos) << shaped;
    ZVWinRegionDestroy(shape);
    ZVRegionDestroy(mask);
}
} // namespace
