// Visual effects: the frames of each kind between two flat pictures, the durations of the
// speeds, and effects played in a stack window under a virtual X server, captured as the
// server shows them before, during and after the effect.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "display/display_gtk.h"
#include "objects/dispatcher.h"
#include "objects/object_script.h"
#include "stacks/stack_window.h"
#include "display/xvfb.h"
#include "graphics/gfx/gfx.h"
#include "stacks/redraw.h"
#include "graphics/screen_context.h"
#include "engine/engine.h"
#include "system/system.h"
#include "modules/visual_effects.h"
#include "platform/window.h"
#include "script/object_services.h"
#include "script/stack_host.h"
#include "stacks/card.h"
#include "stacks/card_change.h"
#include "stacks/open_stacks.h"
#include "stacks/stack_fixture.h"
#include "stacks/stack_services.h"
#include "support/python_judge.h"
#include "support/display_host_double.h"
#include "support/redraw_doubles.h"
#include "support/wired_scope.h"
#include "syntax/visual_effect.h"

namespace
{
using namespace stacktest;

// ---- Frames -------------------------------------------------------------------------------------

ZVGfxImage *Flat(float r, float g, float b, uint32_t size)
{
    ZVGfxContext *gfx;
    EXPECT_TRUE(ZVGfxContextCreate(size, size, false, gfx));
    ZVGfxContextSetFillRGBAColor(gfx, r, g, b, 1);
    ZVGfxContextAddRectangle(gfx, {0, 0, float(size), float(size)});
    ZVGfxContextFill(gfx);
    ZVGfxImage *image = nullptr;
    ZVGfxContextCopyImage(gfx, image);
    ZVGfxContextRelease(gfx);
    return image;
}

struct FrameCase
{
    uint32_t kind, direction;
    uint32_t elapsed; // of 100
    int x, y;         // a point of the 128-pixel rectangle
    char shows;       // 's' start, 'e' end, 'm' a mix of both
};

// Start red, end blue, the rectangle at (16, 8) of a 160-pixel target.
const FrameCase kFrames[] = {
    {17, 0, 0, 64, 64, 's'},   {17, 0, 50, 64, 64, 'm'},   {17, 0, 100, 64, 64, 'e'},  // dissolve
    {27, 9, 50, 32, 64, 'e'},  {27, 9, 50, 96, 64, 's'},                               // wipe right
    {27, 8, 50, 32, 64, 's'},  {27, 8, 50, 96, 64, 'e'},                               // wipe left
    {27, 7, 50, 64, 32, 'e'},  {27, 7, 50, 64, 96, 's'},                               // wipe down
    {27, 10, 50, 64, 32, 's'}, {27, 10, 50, 64, 96, 'e'},                              // wipe up
    {20, 9, 50, 32, 64, 'e'},  {20, 9, 50, 96, 64, 's'},                               // push right
    {21, 8, 25, 120, 64, 'e'}, {21, 8, 25, 10, 64, 's'},                               // reveal left
    {22, 7, 50, 64, 32, 'e'},  {22, 7, 50, 64, 96, 's'},                               // scroll down
    {18, 4, 50, 64, 64, 'e'},  {18, 4, 50, 5, 5, 's'},                                 // iris open
    {18, 3, 50, 64, 64, 's'},  {18, 3, 50, 5, 5, 'e'},                                 // iris close
    {14, 4, 50, 64, 64, 'e'},  {14, 4, 50, 5, 64, 's'},                                // barn door open
    {14, 3, 50, 64, 64, 's'},  {14, 3, 50, 5, 64, 'e'},                                // barn door close
    {16, 0, 25, 10, 10, 'e'},  {16, 0, 25, 10, 40, 's'},  {16, 0, 25, 70, 10, 's'},   // checkerboard
    {16, 0, 75, 70, 10, 'e'},
    {25, 0, 50, 10, 10, 'e'},  {25, 0, 50, 10, 40, 's'},                               // venetian blinds
    {28, 6, 50, 64, 64, 'e'},  {28, 6, 50, 5, 5, 's'},                                 // zoom out
    {28, 5, 50, 64, 64, 's'},  {28, 5, 50, 5, 5, 'e'},                                 // zoom in
    {23, 11, 50, 64, 10, 'e'}, {23, 11, 50, 64, 100, 's'},                             // shrink to bottom
    {24, 13, 50, 64, 10, 'e'}, {24, 13, 50, 64, 100, 's'},                             // stretch from top
};

TEST(VisualEffectFrames, EachKindShowsTheStartAndEndPicturesWhereItsGeometryPutsThem)
{
    ZVGfxImage *start = Flat(1, 0, 0, 128), *end = Flat(0, 0, 1, 128);
    for (const FrameCase &c : kFrames)
    {
        std::vector<uint32_t> pixels(160 * 160, 0xff00ff00);
        ZVGfxContext *gfx;
        ASSERT_TRUE(ZVGfxContextCreateWithPixels(160, 160, 160 * 4, pixels.data(), true, gfx));
        ZVVisualEffectRecord effect;
        effect.kind = c.kind;
        effect.direction = c.direction;
        ZVEffectFrame frame = {start, end, &effect, 16, 8, 128, 128, c.elapsed, 100};
        EXPECT_TRUE(ZVEffectDrawFrame(gfx, frame)) << c.kind;
        ZVGfxContextRelease(gfx);
        uint32_t pixel = pixels[size_t(c.y + 8) * 160 + size_t(c.x + 16)];
        uint32_t red = (pixel >> 16) & 255, blue = pixel & 255, green = (pixel >> 8) & 255;
        std::string where = std::to_string(c.kind) + "/" + std::to_string(c.direction) + " at " +
                            std::to_string(c.elapsed) + " (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
        EXPECT_EQ(green, 0u) << where;
        if (c.shows == 's')
            EXPECT_TRUE(red == 255 && blue == 0) << where << " " << std::hex << pixel;
        else if (c.shows == 'e')
            EXPECT_TRUE(red == 0 && blue == 255) << where << " " << std::hex << pixel;
        else
            EXPECT_TRUE(red > 100 && red < 155 && blue > 100 && blue < 155) << where << " " << std::hex << pixel;
        // Nothing is drawn outside the rectangle.
        EXPECT_EQ(pixels[0], 0xff00ff00u) << where;
        EXPECT_EQ(pixels[159 * 160 + 159], 0xff00ff00u) << where;
    }
    // Kinds without frames: the start picture stays.
    ZVVisualEffectRecord plain;
    plain.kind = 19;
    std::vector<uint32_t> pixels(160 * 160, 0);
    ZVGfxContext *gfx;
    ASSERT_TRUE(ZVGfxContextCreateWithPixels(160, 160, 160 * 4, pixels.data(), true, gfx));
    ZVEffectFrame frame = {start, end, &plain, 16, 8, 128, 128, 50, 100};
    EXPECT_FALSE(ZVEffectDrawFrame(gfx, frame));
    ZVGfxContextRelease(gfx);
    ZVGfxImageRelease(start);
    ZVGfxImageRelease(end);
}

TEST(VisualEffectFrames, DurationsFollowTheEffectRateAndTheSpeed)
{
    struct Case
    {
        uint32_t kind, speed, rate, ms;
    };
    const Case kCases[] = {
        {27, 30, 2000, 2000}, {27, 31, 2000, 1000}, {27, 32, 2000, 666}, {27, 33, 2000, 500},
        {27, 34, 2000, 400},  {17, 32, 2000, 1332}, {27, 33, 3, 1},      {27, 0, 2000, 666},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(ZVVisualEffectDuration(c.kind, c.speed, c.rate), c.ms) << c.kind << " " << c.speed << " " << c.rate;
}

// ---- In a window ------------------------------------------------------------------------------

struct Swatch
{
    ZVObject *object;
    ZVColor color;
};
std::vector<Swatch> s_swatches;

void DrawSwatch(ZVObject *control, ZVDrawingContext *context, const ZVRectangle &)
{
    for (const Swatch &swatch : s_swatches)
        if (swatch.object == control)
        {
            context->SetForeground(swatch.color);
            context->SetFillStyle(0, nullptr, 0, 0);
            context->FillRect(control->rect, false);
        }
}

ZVColor Rgb(uint8_t r, uint8_t g, uint8_t b)
{
    return ZVColor{(uint32_t(r) << 16) | (uint32_t(g) << 8) | b, uint16_t(r * 257), uint16_t(g * 257),
                   uint16_t(b * 257), 0};
}

class VisualEffectWindowTest : public StackFixture
{
protected:
    TestRedrawControls swatch_drawing{DrawSwatch};
    ZVWiredScope<ZVRedrawControls> drawing{ZVTheRedrawControls, &swatch_drawing};
    ZVStack *stack = nullptr;
    ZVCard *first = nullptr, *second = nullptr;
    std::string dir;
    uint16_t rate = 0;

    void SetUp() override
    {
        StackFixture::SetUp();
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
        ASSERT_TRUE(ZVDisplayNoneCreate());
        ASSERT_TRUE(ZVDisplayGtkCreate());
        UseStackRedraws();
        dir = ::testing::TempDir() + "zv_effects_" + std::to_string(getpid());
        mkdir(dir.c_str(), 0700);
        rate = ZVEffectRate;
        ASSERT_TRUE(ZVDispatchCreate());
        InstallScriptServices();

        stack = MakeStack("Effects", 2);
        stack->mode = kZVStackModeToplevel;
        stack->rect = {200, 150, 240, 160};
        stack->flags |= kZVObjectFlagVisible;
        first = stack->cards;
        second = static_cast<ZVCard *>(stack->cards->next);
        ZVColor yellow = Rgb(230, 220, 90), teal = Rgb(40, 150, 160);
        ASSERT_TRUE(ZVObjectSetColorSlot(first, kZVColorSlotBack, &yellow, nullptr));
        ASSERT_TRUE(ZVObjectSetColorSlot(second, kZVColorSlotBack, &teal, nullptr));
        AddSwatch(first, "Red", {20, 30, 80, 60}, Rgb(200, 30, 40));
        AddSwatch(second, "Blue", {120, 70, 90, 60}, Rgb(30, 60, 210));
        stack->curcard = first;
        ASSERT_TRUE(ZVStackCreateWindow(stack));
        ZVStackOpenWindow(stack, false);
        stack->opened = 1;
        stack->curcard->open();
        ZVStacklistAdd(ZVOpenStacks, stack);
        ZVDefaultStack = stack;
        ZVPlatformWindowSystemSync();
        ZVStackDirtyAll(stack);
        Update();
    }
    void TearDown() override
    {
        ZVVisualEffectQueueClear();
        ZVEffectRate = rate;
        if (stack != nullptr)
        {
            stack->curcard->close();
            stack->opened = 0;
            ZVStacklistRemove(ZVOpenStacks, stack);
        }
        ZVDefaultStack = nullptr;
        s_swatches.clear();
        ZVRedrawResetLockScreen();
        if (!HasFailure())
            xvfb::Tool("rm -rf '" + dir + "'");
        for (ZVStack *made_stack : made)
            ZVStackDestroyWindow(made_stack);
        ZVDisplayRelease();
        StackFixture::TearDown();
        ZVDispatchDelete();
    }

    void AddSwatch(ZVCard *card, const char *name, ZVRectangle rect, ZVColor color)
    {
        TestControl *control = Place(stack, card, kZVObjectTypeButton, name);
        control->rect = rect;
        control->flags |= kZVObjectFlagVisible;
        control->blendlevel = 100;
        control->ink = 3;
        s_swatches.push_back({control, color});
    }

    void Queue(const char *name, uint32_t kind, uint32_t direction, uint32_t speed, uint32_t image,
               const char *sound = nullptr)
    {
        ZVStringRef text = nullptr, sound_text = nullptr;
        ASSERT_TRUE(ZVStringCreateWithCString(name, text));
        if (sound != nullptr)
            ASSERT_TRUE(ZVStringCreateWithCString(sound, sound_text));
        ZVExecContext ctxt;
        ZVExecContextInit(ctxt, stack, nullptr, nullptr);
        ZVInterfaceExecVisualEffect(ctxt, text, sound_text, nullptr, 0, kind, direction, speed, image);
        ZVExecContextDestroy(ctxt);
        ZVValueRelease(text);
        ZVValueRelease(sound_text);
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

    std::string Capture(const std::string &name)
    {
        std::string id = std::to_string(ZVDisplayCurrent->GetWindowHandle(stack->window));
        std::string path = dir + "/" + name + ".png";
        std::string out = xvfb::Tool("import -window " + id + " png:" + path);
        EXPECT_EQ(access(path.c_str(), R_OK), 0) << out;
        return path;
    }

    // The share of pixels more than 8 off in any channel over the card.
    static double Differ(const std::string &a, const std::string &b)
    {
        std::vector<std::string> lines = RunPython(
            "import sys\nimport numpy as np\nfrom PIL import Image\n"
            "a = np.asarray(Image.open(sys.argv[1]).convert('RGB')).astype(int)[:160, :240]\n"
            "b = np.asarray(Image.open(sys.argv[2]).convert('RGB')).astype(int)[:160, :240]\n"
            "print('%.4f' % (np.abs(a - b).max(axis=-1) > 8).mean())\n",
            {a, b});
        return lines.empty() ? -1 : std::stod(lines[0]);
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

TEST_F(VisualEffectWindowTest, ADissolvePlaysBetweenTheCardsAndEndsOnThePlainPicture)
{
    std::string start = Capture("start");
    EXPECT_EQ(PixelAt(start, 50, 50), "200,30,40");
    // Slow dissolve: 2 × 2400 / 2 ms. The capture in the middle is taken while the change runs.
    ZVEffectRate = 2400;
    Queue("dissolve", 17, 0, 31, 38);
    std::string middle;
    std::thread capture([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
        middle = Capture("middle");
    });
    auto began = std::chrono::steady_clock::now();
    EXPECT_TRUE(ZVStackGoCard(stack, second, false));
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    capture.join();
    EXPECT_GE(took, 2.3);
    EXPECT_EQ(ZVVisualEffectQueueCount(), 0u);
    EXPECT_EQ(stack->curcard, second);
    EXPECT_FALSE(ZVRedrawIsScreenLocked());
    EXPECT_EQ(stack->state & kZVStackStateEffectPlaying, 0u);
    std::string end = Capture("end");
    EXPECT_EQ(PixelAt(end, 150, 100), "30,60,210");
    // The middle is a blend of both pictures.
    EXPECT_GT(Differ(middle, start), 0.5);
    EXPECT_GT(Differ(middle, end), 0.5);
    // The plain redraw afterwards changes nothing.
    Update();
    std::string plain = Capture("plain");
    EXPECT_EQ(Differ(end, plain), 0.0);
}

TEST_F(VisualEffectWindowTest, AWipeToBlackEndsBlackAndTheCardComesBackAtTheRedraw)
{
    ZVEffectRate = 200;
    Queue("wipe", 27, 9, 34, 37);
    EXPECT_TRUE(ZVStackGoCard(stack, second, false));
    std::string black = Capture("black");
    EXPECT_EQ(PixelAt(black, 5, 5), "0,0,0");
    EXPECT_EQ(PixelAt(black, 235, 155), "0,0,0");
    Update();
    EXPECT_EQ(PixelAt(Capture("card"), 150, 100), "30,60,210");
}

TEST_F(VisualEffectWindowTest, TwoQueuedEffectsChainAndAnUnlockPlaysFromWhatTheWindowShowed)
{
    // Under a plain lock the window keeps the old picture; the unlock plays from it.
    ZVEffectRate = 200;
    ZVRedrawLockScreen();
    ZVStackGoCard(stack, second, false);
    EXPECT_EQ(PixelAt(Capture("locked"), 50, 50), "200,30,40");
    Queue("wipe", 27, 8, 34, 41);
    Queue("iris", 18, 4, 34, 38);
    ZVRedrawUnlockScreenWithEffect();
    EXPECT_EQ(ZVVisualEffectQueueCount(), 0u);
    std::string end = Capture("end");
    EXPECT_EQ(PixelAt(end, 150, 100), "30,60,210");
    EXPECT_EQ(PixelAt(end, 50, 50), "40,150,160");
}
} // namespace

namespace
{
// The abort key is down.
struct AbortKeyDown final : DisplayHostDouble
{
    bool CheckAbortKey() override { return true; }
};

TEST_F(VisualEffectWindowTest, TheAbortKeyEndsAnEffectAtItsLastFrame)
{
    AbortKeyDown display;
    ZVWiredScope<ZVDisplayHost> pressed(ZVTheDisplayHost, &display);
    // A very slow effect stops at once and shows its end picture.
    ZVEffectRate = 20000;
    Queue("dissolve", 17, 0, 30, 38);
    ZVStackEffectSnapshot(stack);
    stack->curcard = second;
    auto began = std::chrono::steady_clock::now();
    EXPECT_TRUE(ZVStackEffectRun(stack, {0, 0, 240, 160}));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(), 5.0);
    EXPECT_EQ(ZVVisualEffectQueueCount(), 0u);
    EXPECT_FALSE(ZVRedrawIsScreenLocked());
    // Where the first card's swatch was, the second card's background.
    EXPECT_EQ(PixelAt(Capture("aborted"), 50, 50), "40,150,160");
    stack->curcard = first;
}

// An abort in the wait that lets an effect's sound start (a sound that is none still waits) drops
// that effect and the rest: the window keeps the start picture until the card is redrawn.
TEST_F(VisualEffectWindowTest, AnAbortWhileTheSoundStartsDropsTheRestOfTheQueue)
{
    AbortKeyDown display;
    ZVWiredScope<ZVDisplayHost> pressed(ZVTheDisplayHost, &display);
    ZVEffectRate = 20000;
    Queue("wipe", 27, 9, 30, 38, "no such sound");
    Queue("dissolve", 17, 0, 30, 37);
    ZVStackEffectSnapshot(stack);
    stack->curcard = second;
    EXPECT_TRUE(ZVStackEffectRun(stack, {0, 0, 240, 160}));
    EXPECT_EQ(ZVVisualEffectQueueCount(), 0u);
    EXPECT_FALSE(ZVRedrawIsScreenLocked());
    std::string dropped = Capture("dropped");
    EXPECT_EQ(PixelAt(dropped, 50, 50), "200,30,40");
    EXPECT_EQ(PixelAt(dropped, 150, 100), "230,220,90");
    // The negative control: the redraw shows the second card there.
    Update();
    EXPECT_EQ(PixelAt(Capture("redrawn"), 150, 100), "40,150,160");
    stack->curcard = first;
}
} // namespace

namespace
{
TEST_F(VisualEffectWindowTest, ScriptsPlayEffectsOnGoAndOnHide)
{
    ZVEffectRate = 200;
    EXPECT_EQ(RunStackTest(stack, "on test\nvisual effect wipe right very fast to black\ngo card 2\n"
                                  "put the number of this card into msg\nend test\n"),
              "2");
    EXPECT_EQ(stack->curcard, second);
    EXPECT_EQ(PixelAt(Capture("script_black"), 5, 5), "0,0,0");
    Update();
    EXPECT_EQ(PixelAt(Capture("script_card"), 150, 100), "30,60,210");
    // Hiding with an effect ends on the card without the button.
    EXPECT_EQ(RunStackTest(stack, "on test\nhide button \"Blue\" with visual effect dissolve very fast\n"
                                  "put the visible of button \"Blue\" into msg\nend test\n"),
              "false");
    EXPECT_EQ(PixelAt(Capture("script_hidden"), 150, 100), "40,150,160");
}

// The mouseColor is the screen's pixel under the pointer: the card's colour, then the swatch's.
TEST_F(VisualEffectWindowTest, TheMouseColorIsThePixelUnderThePointer)
{
    ZVRectangle origin = ZVTheStackHost.Get().RectToGlobal(stack, ZVRectangle{0, 0, 1, 1});
    ZVPlatformPointerWarp(origin.x + 5, origin.y + 5);
    ZVPlatformWindowSystemSync();
    EXPECT_EQ(RunStackTest(stack, "on test\nput the mouseColor into msg\nend test\n"), "230,220,90");
    ZVPlatformPointerWarp(origin.x + 40, origin.y + 50);
    ZVPlatformWindowSystemSync();
    EXPECT_EQ(RunStackTest(stack, "on test\nput the mouseColor into msg\nend test\n"), "200,30,40");
}
} // namespace

namespace
{
// ---- Frames judged against frames Python composes -------------------------------------------------

// The picture's pixels, drawn into a buffer of its size.
std::vector<uint32_t> PixelsOf(ZVGfxImage *image, uint32_t width, uint32_t height)
{
    std::vector<uint32_t> pixels(size_t(width) * height, 0);
    ZVGfxContext *gfx;
    if (image != nullptr && ZVGfxContextCreateWithPixels(width, height, width * 4, pixels.data(), true, gfx))
    {
        ZVGfxContextDrawImage(gfx, image, {0, 0, float(width), float(height)}, 1);
        ZVGfxContextRelease(gfx);
    }
    return pixels;
}

void Append(const std::string &path, const std::vector<uint32_t> &pixels)
{
    std::ofstream file(path, std::ios::binary | std::ios::app);
    file.write(reinterpret_cast<const char *>(pixels.data()), std::streamsize(pixels.size() * 4));
}

struct Kind
{
    uint32_t kind, direction;
};
// Every kind with each direction it reads, none among them; a direction a kind does not read
// (push open, shrink left) takes the kind's default. Then the kinds without a renderer here.
const Kind kKinds[] = {
    {14, 3},  {14, 4},  {14, 0},  {16, 0},  {17, 0},  {18, 4},  {18, 3},  {18, 0},  {20, 7},  {20, 8},
    {20, 9},  {20, 10}, {20, 0},  {20, 4},  {21, 7},  {21, 8},  {21, 9},  {21, 10}, {21, 0},  {22, 7},
    {22, 8},  {22, 9},  {22, 10}, {22, 0},  {23, 11}, {23, 12}, {23, 13}, {23, 0},  {23, 8},  {24, 11},
    {24, 12}, {24, 13}, {24, 0},  {25, 0},  {27, 7},  {27, 8},  {27, 9},  {27, 10}, {27, 0},  {27, 3},
    {28, 6},  {28, 4},  {28, 5},  {28, 3},  {28, 0},  {0, 0},   {15, 0},  {26, 0},  {47, 0},  {48, 0},
    {44, 0},  {19, 0},
};
// Every kind goes to the card; each other end picture with a few kinds.
const Kind kOtherEnds[] = {{27, 9}, {17, 0}, {18, 4}};
const uint32_t kElapsed[] = {0, 100, 250, 450, 600};

TEST_F(VisualEffectWindowTest, EveryFrameMatchesTheFrameComposedFromTheSamePictures)
{
    // The effect rectangle over both cards' swatches: 100 x 80 at (60, 40).
    const int32_t kX = 60, kY = 40, kW = 100, kH = 80, kMargin = 4;
    const uint32_t kTW = kW + 2 * kMargin, kTH = kH + 2 * kMargin;
    // The blend modes (the inverse picture's difference), as the engine starts them.
    ASSERT_TRUE(ZVGfxLayerInitialize());
    ZVVisualEffectRecord effect;
    ZVGfxImage *start = nullptr;
    ASSERT_TRUE(ZVStackEffectEndPicture(stack, effect, kX, kY, kW, kH, start));
    Append(dir + "/start.raw", PixelsOf(start, kW, kH));
    // The second card shown, as a go would show it.
    first->close();
    stack->curcard = second;
    second->open();
    std::map<uint32_t, ZVGfxImage *> ends;
    for (uint32_t image = 37; image <= 41; image++)
    {
        effect.image = image;
        ASSERT_TRUE(ZVStackEffectEndPicture(stack, effect, kX, kY, kW, kH, ends[image]));
        Append(dir + "/end_" + std::to_string(image) + ".raw", PixelsOf(ends[image], kW, kH));
    }
    second->close();
    stack->curcard = first;
    first->open();

    std::ofstream cases(dir + "/cases.txt");
    auto draw = [&](const Kind &k, uint32_t image) {
        for (uint32_t elapsed : kElapsed)
        {
            std::vector<uint32_t> pixels(size_t(kTW) * kTH, 0xff00ff00);
            ZVGfxContext *gfx;
            ASSERT_TRUE(ZVGfxContextCreateWithPixels(kTW, kTH, kTW * 4, pixels.data(), true, gfx));
            // The runner draws through the window's region of the rectangle.
            ZVGfxContextClipToRect(gfx, {float(kMargin), float(kMargin), float(kW), float(kH)});
            ZVVisualEffectRecord record;
            record.kind = k.kind;
            record.direction = k.direction;
            record.image = image;
            ZVEffectFrame frame = {start, ends[image], &record, kMargin, kMargin, kW, kH, elapsed, 600};
            // As the runner plays a kind without frames: the start picture stays.
            if (!ZVEffectDrawFrame(gfx, frame))
                ZVEffectDrawStart(gfx, frame);
            ZVGfxContextRelease(gfx);
            Append(dir + "/frames.raw", pixels);
            cases << k.kind << " " << k.direction << " " << image << " " << elapsed << " 600\n";
        }
    };
    for (const Kind &k : kKinds)
        draw(k, 38);
    for (uint32_t image : {37u, 39u, 40u, 41u})
        for (const Kind &k : kOtherEnds)
            draw(k, image);
    cases.close();
    ZVGfxImageRelease(start);
    for (auto &end : ends)
        ZVGfxImageRelease(end.second);
    ZVGfxLayerFinalize();

    std::vector<std::string> lines =
        RunPython("import sys\nsys.argv = sys.argv[1:]\nexec(open(sys.argv[0]).read())\n", {ZV_TEST_SOURCE_DIR "/tests/display/visual_effect_frames.py", dir});
    ASSERT_FALSE(lines.empty());
    // Every frame, and each of the card's frames between the first and the last as a negative
    // control: it differs from the frame of the opposite direction, or from the plain picture.
    std::string frames = std::to_string((std::size(kKinds) + 4 * std::size(kOtherEnds)) * std::size(kElapsed));
    std::string controls = std::to_string(std::size(kKinds) * (std::size(kElapsed) - 2));
    EXPECT_EQ(lines.back(), "checked " + frames + " controls " + controls);
    for (const std::string &line : lines)
        EXPECT_EQ(line.rfind("checked", 0), 0u) << line;
}
} // namespace
