// Controls with layers of their own in a stack window under a virtual X server, with the
// software compositor: a sprite that moves is not drawn again, and a scrolling group draws only
// the strip that comes into view. What each control draws is counted, and the window's pixels,
// read back from the server, show every control where its rectangle now lies.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "display/display_gtk.h"
#include "display/xvfb.h"
#include "objects/dispatcher.h"
#include "objects/property_redraw.h"
#include "platform/window.h"
#include "stacks/card.h"
#include "stacks/card_change.h"
#include "stacks/control.h"
#include "stacks/control_draw.h"
#include "stacks/control_layer.h"
#include "stacks/group.h"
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

ZVColor Rgb(uint8_t r, uint8_t g, uint8_t b)
{
    return ZVColor{(uint32_t(r) << 16) | (uint32_t(g) << 8) | b, uint16_t(r * 257), uint16_t(g * 257),
                   uint16_t(b * 257), 0};
}

// A flat swatch that counts the pixels it is asked to draw.
class Swatch : public ZVControl
{
public:
    ZVColor color;
    uint64_t drawn = 0;
    explicit Swatch(ZVColor c) : color(c) {}
    ZVObjectType gettype() override { return kZVObjectTypeButton; }
    void draw(ZVDrawingContext *context, const ZVRectangle &dirty, bool, bool) override
    {
        ZVRectangle area = ZVRectangleIntersect(dirty, rect);
        if (area.width == 0 || area.height == 0)
            return;
        drawn += uint64_t(area.width) * area.height;
        context->SetForeground(color);
        context->SetFillStyle(0, nullptr, 0, 0);
        context->FillRect(area, false);
    }
};

const ZVColor kPalette[3] = {Rgb(200, 30, 40), Rgb(30, 160, 60), Rgb(30, 60, 210)};

class LayerRenderTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    std::string dir;
    std::vector<Swatch *> swatches;

    void SetUp() override
    {
        StackFixture::SetUp();
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
        ASSERT_TRUE(ZVDisplayNoneCreate());
        ASSERT_TRUE(ZVDisplayGtkCreate());
        UseStackRedraws();
        dir = ::testing::TempDir() + "zv_layers_" + std::to_string(getpid());
        mkdir(dir.c_str(), 0700);
        ASSERT_TRUE(ZVDispatchCreate());
        InstallScriptServices();
        stack = MakeStack("Layers", 1);
        stack->mode = kZVStackModeToplevel;
        stack->rect = {200, 150, 320, 240};
        stack->flags |= kZVObjectFlagVisible;
        ZVColor white = Rgb(250, 250, 250);
        ASSERT_TRUE(ZVObjectSetColorSlot(stack->cards, kZVColorSlotBack, &white, nullptr));
        stack->curcard = stack->cards;
    }

    void TearDown() override
    {
        if (stack != nullptr && stack->opened != 0)
        {
            stack->curcard->close();
            stack->opened = 0;
            ZVStacklistRemove(ZVOpenStacks, stack);
        }
        ZVDefaultStack = nullptr;
        ZVRedrawResetLockScreen();
        if (!HasFailure())
            xvfb::Tool("rm -rf '" + dir + "'");
        for (ZVStack *made_stack : made)
            ZVStackDestroyWindow(made_stack);
        // The server takes the windows away now, not when some later test of the process talks to it.
        ZVPlatformWindowSystemSync();
        ZVDisplayRelease();
        StackFixture::TearDown();
        ZVDispatchDelete();
    }

    Swatch *NewSwatch(ZVRectangle rect, ZVColor color)
    {
        Swatch *swatch = new Swatch(color);
        swatch->id = ZVStackNextId(stack);
        swatch->rect = rect;
        swatch->flags |= kZVObjectFlagVisible;
        swatch->blendlevel = 100;
        swatch->ink = 3;
        swatches.push_back(swatch);
        return swatch;
    }

    void OnCard(ZVControl *control)
    {
        ZVStackAppendControl(stack, control);
        EXPECT_TRUE(ZVCardAppendRefId(stack->curcard, control->id));
    }

    // Opens the window with the compositor of 16-pixel tiles and draws it.
    void Open()
    {
        ASSERT_TRUE(ZVStackCreateWindow(stack));
        ZVStackOpenWindow(stack, false);
        stack->opened = 1;
        stack->curcard->open();
        ZVStacklistAdd(ZVOpenStacks, stack);
        ZVDefaultStack = stack;
        ZVPlatformWindowSystemSync();
        ASSERT_TRUE(ZVStackSetCompositorType(stack, 1));
        ZVStackSetCompositorTileSize(stack, 16);
        ASSERT_NE(ZVStackGetTileCache(stack), nullptr);
        ZVStackDirtyAll(stack);
        Update();
    }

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

    void ResetCounts()
    {
        for (Swatch *swatch : swatches)
            swatch->drawn = 0;
    }

    uint64_t Drawn()
    {
        uint64_t total = 0;
        for (Swatch *swatch : swatches)
            total += swatch->drawn;
        return total;
    }

    // The window's colour at each card point, as "r,g,b" (the window shows the card unscaled).
    std::vector<std::string> ColoursAt(const std::vector<ZVPoint> &points)
    {
        std::string id = std::to_string(ZVDisplayCurrent->GetWindowHandle(stack->window));
        std::string path = dir + "/window.png";
        xvfb::Tool("import -window " + id + " png:" + path);
        return ColoursAtPoints(path, points);
    }

    static std::string Name(const ZVColor &c)
    {
        return std::to_string(c.red >> 8) + "," + std::to_string(c.green >> 8) + "," + std::to_string(c.blue >> 8);
    }
};

// A lockLoc group of 200 by 120 at 20,20 shows eight bands of 40 pixels (red, green, blue ...)
// stacked from its top.
struct ScrollCase
{
    uint8_t mode;
    int32_t expected_kind;
    bool redraws_all; // the negative control: a group drawn as scenery draws its whole view again
};
const ScrollCase kScrollCases[] = {
    {kZVLayerModeScrolling, kZVLayerKindScrolling, false},
    {kZVLayerModeStatic, kZVLayerKindScenery, true},
};

TEST_F(LayerRenderTest, AScrolledGroupDrawsOnlyWhatComesIntoView)
{
    for (const ScrollCase &c : kScrollCases)
    {
        SCOPED_TRACE(int(c.mode));
        if (stack->opened != 0)
        {
            TearDown();
            swatches.clear();
            SetUp();
        }
        ZVGroup *group = new ZVGroup();
        group->id = ZVStackNextId(stack);
        group->flags |= kZVObjectFlagVisible | kZVObjectFlagLockLocation;
        group->flags &= ~uint32_t(kZVObjectFlagOpaque | kZVObjectFlagShowBorder);
        group->blendlevel = 100;
        group->ink = 3;
        group->rect = {20, 20, 200, 120};
        group->layermodebits = c.mode;
        for (int i = 0; i < 8; i++)
            ZVGroupAppendControl(group, NewSwatch({24, int16_t(24 + 40 * i), 192, 40}, kPalette[i % 3]));
        ZVGroupComputeRect(group, false);
        OnCard(group);
        Open();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(ZVControlGetLayerKind(group), c.expected_kind);
        EXPECT_GT(Drawn(), 0u);

        const int32_t tile = 16, step = 24;
        ResetCounts();
        ASSERT_TRUE(group->vscroll(step, true));
        Update();
        ZVRectangle view = ZVGroupGetViewRect(group);
        uint64_t whole = uint64_t(view.width) * view.height;
        // The tiles of the strip, rounded outward to whole tiles on both axes.
        uint64_t strip = uint64_t((view.width + tile - 1) / tile + 1) * tile * ((step + tile - 1) / tile + 1) * tile;
        if (c.redraws_all)
            EXPECT_GE(Drawn(), uint64_t(192) * view.height);
        else
        {
            EXPECT_GT(Drawn(), 0u);
            EXPECT_LE(Drawn(), strip);
            EXPECT_LT(strip, whole);
        }

        // Each band shows where it lies now: sampled 4 pixels inside its top and bottom edges
        // within the view, and the card's colour just outside the group.
        std::vector<ZVPoint> points;
        std::vector<std::string> expected;
        for (int i = 0; i < 8; i++)
        {
            int32_t top = 24 + 40 * i - step, bottom = top + 40;
            for (int32_t y : {top + 4, bottom - 5})
                if (y >= view.y && y < view.y + int32_t(view.height))
                {
                    points.push_back({120, int16_t(y)});
                    expected.push_back(Name(kPalette[i % 3]));
                }
        }
        points.push_back({120, int16_t(view.y + view.height + 6)});
        expected.push_back("250,250,250");
        points.push_back({12, 60});
        expected.push_back("250,250,250");
        EXPECT_EQ(ColoursAt(points), expected);
    }
}

// A dynamic swatch that moves keeps its tiles; a static one is drawn again at its new place.
TEST_F(LayerRenderTest, ASpriteMovesWithoutBeingDrawnAgain)
{
    struct Case
    {
        uint8_t mode;
        bool drawn_again;
    };
    const Case cases[] = {{kZVLayerModeDynamic, false}, {kZVLayerModeStatic, true}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(int(c.mode));
        if (stack->opened != 0)
        {
            TearDown();
            swatches.clear();
            SetUp();
        }
        Swatch *under = NewSwatch({0, 100, 320, 40}, kPalette[1]);
        OnCard(under);
        Swatch *moving = NewSwatch({30, 30, 60, 50}, kPalette[0]);
        moving->layermodebits = c.mode;
        OnCard(moving);
        Open();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(ZVControlHasOwnLayer(moving), c.mode == kZVLayerModeDynamic);
        ResetCounts();
        ZVTheObjectRedrawHost.Get().SetRect(moving, {150, 95, 60, 50});
        Update();
        if (c.drawn_again)
            EXPECT_GT(moving->drawn, 0u);
        else
            EXPECT_EQ(moving->drawn, 0u);
        // The swatch over the band, the band beside it, the card where the swatch was.
        EXPECT_EQ(ColoursAt({{180, 120}, {180, 98}, {100, 120}, {60, 55}, {60, 120}}),
                  (std::vector<std::string>{Name(kPalette[0]), Name(kPalette[0]), Name(kPalette[1]), "250,250,250",
                                            Name(kPalette[1])}));
    }
}
} // namespace

namespace
{
// An opaque group in ink blendMultiply tints what lies under it, sprite or not: the cells under
// a layer that is opaque but not in plain ink are still drawn.
TEST_F(LayerRenderTest, AnOpaqueLayerInAnotherInkShowsWhatLiesUnderIt)
{
    const uint8_t modes[] = {kZVLayerModeDynamic, kZVLayerModeStatic};
    for (uint8_t mode : modes)
    {
        SCOPED_TRACE(int(mode));
        if (stack->opened != 0)
        {
            TearDown();
            swatches.clear();
            SetUp();
        }
        OnCard(NewSwatch({0, 40, 320, 160}, Rgb(200, 200, 100)));
        ZVGroup *tint = new ZVGroup();
        tint->id = ZVStackNextId(stack);
        tint->flags |= kZVObjectFlagVisible | kZVObjectFlagLockLocation | kZVObjectFlagOpaque;
        tint->flags &= ~uint32_t(kZVObjectFlagShowBorder);
        ZVColor cyan = Rgb(128, 255, 255);
        ASSERT_TRUE(ZVObjectSetColorSlot(tint, kZVColorSlotBack, &cyan, nullptr));
        tint->blendlevel = 100;
        tint->ink = 39; // blendMultiply
        tint->rect = {40, 60, 200, 120};
        tint->layermodebits = mode;
        OnCard(tint);
        Open();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(ZVControlIsOpaqueRect(tint));
        EXPECT_TRUE(ZVControlHasOwnLayer(tint));
        std::vector<std::string> multiplied = RunPython(
            "from PIL import Image, ImageChops\n"
            "a, b = Image.new('RGB', (1, 1), (200, 200, 100)), Image.new('RGB', (1, 1), (128, 255, 255))\n"
            "print('%d,%d,%d' % ImageChops.multiply(a, b).getpixel((0, 0)))\n",
            {});
        ASSERT_EQ(multiplied.size(), 1u);
        std::vector<std::string> seen = ColoursAt({{140, 120}, {60, 80}, {20, 120}});
        ASSERT_EQ(seen.size(), 3u);
        int r, g, b, er, eg, eb;
        ASSERT_EQ(sscanf(multiplied[0].c_str(), "%d,%d,%d", &er, &eg, &eb), 3);
        for (int i = 0; i < 2; i++)
        {
            ASSERT_EQ(sscanf(seen[i].c_str(), "%d,%d,%d", &r, &g, &b), 3);
            EXPECT_LE(std::abs(r - er) + std::abs(g - eg) + std::abs(b - eb), 4) << seen[i] << " not " << multiplied[0];
        }
        EXPECT_EQ(seen[2], "200,200,100");
    }
}
} // namespace

namespace
{
// A swatch over a band changes its layer mode and its visibility between frames: the window
// shows it (or the band where it is hidden) after each change; a hidden one draws nothing but
// keeps its layer id.
TEST_F(LayerRenderTest, ModeAndVisibilityChangesKeepThePicture)
{
    OnCard(NewSwatch({0, 80, 320, 80}, kPalette[1]));
    Swatch *swatch = NewSwatch({100, 60, 80, 60}, kPalette[0]);
    OnCard(swatch);
    Open();
    ASSERT_FALSE(HasFatalFailure());
    struct Step
    {
        uint8_t mode;
        bool visible;
        bool own;
        const char *over_band; // at 140,100: the swatch, or the band when hidden
        const char *over_card; // at 140,70
    };
    const std::string red = Name(kPalette[0]), green = Name(kPalette[1]);
    const Step steps[] = {
        {kZVLayerModeDynamic, true, true, "red", "red"},
        {kZVLayerModeStatic, true, false, "red", "red"},
        {kZVLayerModeDynamic, false, true, "green", "card"},
        {kZVLayerModeDynamic, true, true, "red", "red"},
        {kZVLayerModeStatic, false, false, "green", "card"},
        {kZVLayerModeScrolling, true, true, "red", "red"},
    };
    for (const Step &step : steps)
    {
        SCOPED_TRACE(std::to_string(step.mode) + (step.visible ? " shown" : " hidden"));
        ZVRectangle old_extent = (swatch->flags & kZVObjectFlagVisible) != 0 ? swatch->rect : ZVRectangle{0, 0, 0, 0};
        swatch->layermodebits = step.mode;
        swatch->layerattrschanged = 1;
        if (step.visible)
            swatch->flags |= kZVObjectFlagVisible;
        else
            swatch->flags &= ~uint32_t(kZVObjectFlagVisible);
        ZVControlLayerRedrawExtent(swatch, old_extent);
        ZVControlLayerRedrawAll(swatch);
        ResetCounts();
        Update();
        EXPECT_EQ(ZVControlHasOwnLayer(swatch), step.own);
        EXPECT_NE(swatch->layerid, 0u);
        if (!step.visible)
            EXPECT_EQ(swatch->drawn, 0u);
        auto colour = [&](const char *what) {
            return std::string(what) == "red" ? red : std::string(what) == "green" ? green : "250,250,250";
        };
        EXPECT_EQ(ColoursAt({{140, 100}, {140, 70}, {60, 100}}),
                  (std::vector<std::string>{colour(step.over_band), colour(step.over_card), green}));
    }
}
} // namespace

namespace
{
// A control inside a group changes its colour: the group's layer, scenery or sprite, is drawn
// again there (the group is what the card renders).
TEST_F(LayerRenderTest, AChangeInsideAGroupReachesTheGroupsLayer)
{
    const uint8_t modes[] = {kZVLayerModeStatic, kZVLayerModeDynamic, kZVLayerModeScrolling};
    for (uint8_t mode : modes)
    {
        SCOPED_TRACE(int(mode));
        if (stack->opened != 0)
        {
            TearDown();
            swatches.clear();
            SetUp();
        }
        ZVGroup *group = new ZVGroup();
        group->id = ZVStackNextId(stack);
        group->flags |= kZVObjectFlagVisible;
        group->flags &= ~uint32_t(kZVObjectFlagOpaque | kZVObjectFlagShowBorder);
        group->blendlevel = 100;
        group->ink = 3;
        group->layermodebits = mode;
        Swatch *inner = NewSwatch({60, 60, 100, 80}, kPalette[0]);
        ZVGroupAppendControl(group, inner);
        ZVGroupComputeRect(group, false);
        OnCard(group);
        Open();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(ColoursAt({{110, 100}}), std::vector<std::string>{Name(kPalette[0])});
        inner->color = kPalette[2];
        ZVControlLayerRedrawAll(inner);
        Update();
        EXPECT_EQ(ColoursAt({{110, 100}, {20, 20}}), (std::vector<std::string>{Name(kPalette[2]), "250,250,250"}));
    }
}
} // namespace

namespace
{
// A control moved between the layers (the swatch under the red one goes on top, then back) shows
// in its new place in the order, as a sprite and as scenery; deleting it leaves the card.
TEST_F(LayerRenderTest, AControlMovedBetweenLayersShowsInItsNewPlace)
{
    const uint8_t modes[] = {kZVLayerModeStatic, kZVLayerModeDynamic};
    for (uint8_t mode : modes)
    {
        SCOPED_TRACE(int(mode));
        if (stack->opened != 0)
        {
            TearDown();
            swatches.clear();
            SetUp();
        }
        OnCard(NewSwatch({0, 0, 320, 240}, Rgb(200, 200, 100)));
        Swatch *blue = NewSwatch({100, 60, 100, 80}, kPalette[2]);
        blue->layermodebits = mode;
        OnCard(blue);
        OnCard(NewSwatch({40, 40, 100, 80}, kPalette[0]));
        Open();
        ASSERT_FALSE(HasFatalFailure());
        // Where the two overlap, beside them on the blue one.
        const std::vector<ZVPoint> points = {{120, 100}, {180, 100}};
        EXPECT_EQ(ColoursAt(points), (std::vector<std::string>{Name(kPalette[0]), Name(kPalette[2])}));
        ASSERT_TRUE(ZVCardRelayerObject(stack->curcard, blue, 3));
        Update();
        EXPECT_EQ(ColoursAt(points), (std::vector<std::string>{Name(kPalette[2]), Name(kPalette[2])}));
        ASSERT_TRUE(ZVCardRelayerObject(stack->curcard, blue, 2));
        Update();
        EXPECT_EQ(ColoursAt(points), (std::vector<std::string>{Name(kPalette[0]), Name(kPalette[2])}));
        ASSERT_TRUE(ZVCardRemoveObject(stack->curcard, blue, false));
        Update();
        EXPECT_EQ(ColoursAt(points), (std::vector<std::string>{Name(kPalette[0]), "200,200,100"}));
        ZVStackRemoveControl(stack, blue);
        delete blue;
        swatches.erase(std::find(swatches.begin(), swatches.end(), blue));
    }
}

// Scenery swatches: the yellow card-wide one, a red one and a green one beside it. A blue one
// joins on top over the edge of the green one, in place of the green one's layer; the screen is
// locked across the joining and the leaving that follow so that the ids are still shared when
// a neighbour leaves. Each case checks the ids, that only the tiles under the changed swatch are
// drawn again (the whole view, drawn again, is the negative control), and the picture.
struct OrderCase
{
    const char *name;
    bool locked;          // the leaving comes before the frame that renumbers the ids
    int leaving;          // -1 none, 1 the red one, 2 the green one, 3 the blue one
    uint32_t cells;       // at most this many 16-pixel tiles drawn by all swatches (the view has 300)
};
// Joining: the blue one's 16 tiles for each of the three swatches under or in it. A swatch that
// leaves in the same frame adds its own tiles (and, today, some of the yellow one's around them).
const OrderCase kOrderCases[] = {
    {"join", false, -1, 48},
    {"join then the blue one leaves", false, 3, 48},
    {"join then the green one under it leaves", true, 2, 80},
    {"join then the red one leaves", true, 1, 100},
};

TEST_F(LayerRenderTest, JoiningAndLeavingTheLayersDrawsOnlyTheirTiles)
{
    const ZVColor yellow = Rgb(200, 200, 100), red = kPalette[0], green = kPalette[1], blue = kPalette[2];
    for (const OrderCase &c : kOrderCases)
    {
        SCOPED_TRACE(c.name);
        if (stack->opened != 0)
        {
            TearDown();
            swatches.clear();
            SetUp();
        }
        OnCard(NewSwatch({0, 0, 320, 240}, yellow));
        Swatch *left = NewSwatch({16, 16, 64, 64}, red);
        OnCard(left);
        Swatch *right = NewSwatch({160, 96, 96, 96}, green);
        OnCard(right);
        Open();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(right->layerid, 0u);
        ResetCounts();
        if (c.locked)
            ZVRedrawLockScreen();
        // Over the green one's top-left corner, on the 16-pixel tile grid.
        Swatch *top = NewSwatch({128, 64, 64, 64}, blue);
        ZVStackAppendControl(stack, top);
        ZVCardAddObject(stack->curcard, top);
        EXPECT_EQ(top->layerid, right->layerid) << "the joining swatch takes its neighbour's layer";
        Swatch *gone = c.leaving == 1 ? left : c.leaving == 2 ? right : c.leaving == 3 ? top : nullptr;
        if (gone != nullptr && c.locked)
        {
            uint32_t below = gone == right ? left->layerid : swatches[0]->layerid;
            ASSERT_TRUE(ZVCardRemoveObject(stack->curcard, gone, false));
            EXPECT_EQ(gone->layerid, 0u);
            // The blue one carried the green one's id: it now carries the one below the gap.
            EXPECT_EQ(top->layerid, gone == right ? below : right->layerid);
        }
        if (c.locked)
            ZVRedrawUnlockScreen();
        Update();
        // Every swatch draws at most the tiles under the blue one.
        EXPECT_GT(top->drawn, 0u);
        EXPECT_LE(Drawn(), uint64_t(c.cells) * 16 * 16);
        if (gone != nullptr && !c.locked)
        {
            ResetCounts();
            ASSERT_TRUE(ZVCardRemoveObject(stack->curcard, gone, false));
            Update();
            EXPECT_LE(Drawn(), uint64_t(c.cells) * 16 * 16);
        }
        const std::vector<ZVPoint> points = {{40, 40}, {150, 80}, {176, 112}, {220, 150}, {140, 180}, {300, 20}};
        std::vector<std::string> expected = {Name(left != gone ? red : yellow),   Name(top != gone ? blue : yellow),
                                             Name(top != gone ? blue : right != gone ? green : yellow),
                                             Name(right != gone ? green : yellow), Name(yellow), Name(yellow)};
        EXPECT_EQ(ColoursAt(points), expected);
        // The negative control: the whole view drawn again.
        ResetCounts();
        ZVStackDirtyAll(stack);
        Update();
        EXPECT_GE(Drawn(), uint64_t(320) * 240);
        EXPECT_EQ(ColoursAt(points), expected);
        if (gone != nullptr)
        {
            ZVStackRemoveControl(stack, gone);
            swatches.erase(std::find(swatches.begin(), swatches.end(), gone));
            delete gone;
        }
    }
}

// A sprite's id numbers its slot, not a scenery layer: a dynamic swatch leaving from between two
// scenery ones leaves the one above it its own id, though the numbers are the same.
TEST_F(LayerRenderTest, ASpriteLeavingKeepsTheScenerysIds)
{
    OnCard(NewSwatch({0, 0, 320, 240}, Rgb(200, 200, 100)));
    Swatch *red = NewSwatch({16, 16, 64, 64}, kPalette[0]);
    OnCard(red);
    Swatch *green = NewSwatch({96, 96, 64, 64}, kPalette[1]);
    green->layermodebits = kZVLayerModeDynamic;
    OnCard(green);
    Swatch *blue = NewSwatch({176, 16, 64, 64}, kPalette[2]);
    OnCard(blue);
    Open();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ZVControlHasOwnLayer(green));
    ASSERT_EQ(green->layerid, blue->layerid) << "the case needs the sprite's slot to number the blue layer";
    uint32_t kept = blue->layerid;
    ZVRedrawLockScreen();
    ASSERT_TRUE(ZVCardRemoveObject(stack->curcard, green, false));
    EXPECT_EQ(blue->layerid, kept);
    ZVRedrawUnlockScreen();
    ResetCounts();
    Update();
    // Only the yellow one under the sprite's 16 tiles is drawn again.
    EXPECT_EQ(blue->drawn, 0u);
    EXPECT_EQ(red->drawn, 0u);
    EXPECT_LE(Drawn(), uint64_t(64) * 64);
    EXPECT_EQ(ColoursAt({{120, 120}, {200, 40}, {40, 40}}),
              (std::vector<std::string>{"200,200,100", Name(kPalette[2]), Name(kPalette[0])}));
    ZVStackRemoveControl(stack, green);
    swatches.erase(std::find(swatches.begin(), swatches.end(), green));
    delete green;
}
} // namespace
