// The polygon tool holds the pointer while a polygon is built, on the image's window and from
// the magnifier. A second client of the X server judges it: its own pointer grab is refused as
// "already grabbed" exactly while the polygon is open (before the first press it succeeds, the
// negative control), and succeeds again once the polygon is closed on its first vertex.
#include "images/paint_fixture.h"

#include <X11/Xlib.h>

#include "controls/magnifier/magnifier.h"
#include "images/paint_magnifier.h"
#include "stacks/stack_window.h"

using namespace painttest;

namespace
{
// Whether another client can grab the pointer now: "free", "grabbed" or the X status number.
std::string PointerState()
{
    Display *x = XOpenDisplay(nullptr);
    if (x == nullptr)
        return "no display";
    int status = XGrabPointer(x, DefaultRootWindow(x), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                              None, CurrentTime);
    if (status == GrabSuccess)
        XUngrabPointer(x, CurrentTime);
    XCloseDisplay(x);
    return status == GrabSuccess ? "free" : status == AlreadyGrabbed ? "grabbed" : std::to_string(status);
}

class PolygonGrabTest : public PaintTest
{
protected:
    void Drain()
    {
        for (int pass = 0; pass < 3; pass++)
        {
            ZVPlatformWindowSystemSync();
            for (int i = 0; i < 10; i++)
                ZVDisplayCurrent->Wait(0.01, true, true);
        }
    }
    // Clicks of the real pointer at window points, each one press and release.
    void Click(ZVStack *of, int x, int y)
    {
        std::string id = std::to_string(ZVDisplayCurrent->GetWindowHandle(of->window));
        for (const std::string &step :
             {"mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y), std::string("mousedown 1"),
              std::string("mouseup 1")})
        {
            xvfb::Tool("xdotool " + step);
            Drain();
        }
    }
};

TEST_F(PolygonGrabTest, APolygonHoldsThePointerUntilItCloses)
{
    Refill(0xFFFFFFFF);
    ZVTool = 17; // polygon
    EXPECT_EQ(PointerState(), "free");
    Click(stack, 25, 25);
    EXPECT_EQ(PointerState(), "grabbed");
    Click(stack, 50, 30);
    EXPECT_EQ(PointerState(), "grabbed");
    // A press on the first vertex closes it.
    Click(stack, 25, 25);
    EXPECT_EQ(PointerState(), "free");
    ZVTool = kZVToolBrowse;
}

TEST_F(PolygonGrabTest, APolygonFromTheMagnifierHoldsThePointer)
{
    ZVStack *magnify = MakeStack("Magnify", 1);
    magnify->flags |= kZVObjectFlagVisible;
    magnify->curcard->rect = {0, 0, 512, 512};
    ZVMagnifier *magnifier = new ZVMagnifier();
    magnifier->id = ZVStackNextId(magnify);
    magnifier->rect = {0, 0, 512, 512};
    magnifier->flags |= kZVObjectFlagVisible;
    ZVStackAppendControl(magnify, magnifier);
    ASSERT_TRUE(ZVCardAppendRefId(magnify->curcard, magnifier->id));
    ZVStackAppendSubstack(stack, magnify);

    Refill(0xFFFFFFFF);
    ZVTool = 15; // pencil, to open the magnifier
    EXPECT_EQ(Script("click at 44,35 with controlKey"), "");
    EXPECT_TRUE(ZVImageIsMagnified(image));
    xvfb::Tool("xdotool windowmove --sync " + std::to_string(ZVDisplayCurrent->GetWindowHandle(magnify->window)) +
               " 600 100");
    Drain();
    ZVTool = 17; // polygon
    EXPECT_EQ(PointerState(), "free");
    Click(magnify, 20, 20);
    EXPECT_EQ(PointerState(), "grabbed");
    Click(magnify, 120, 100);
    EXPECT_EQ(PointerState(), "grabbed");
    Click(magnify, 20, 20);
    EXPECT_EQ(PointerState(), "free");

    ZVTool = kZVToolBrowse;
    ZVImageCloseMagnifier(image, true);
    ZVStackDestroyWindow(magnify);
    ZVStackRemoveSubstack(stack, magnify);
    magnify->owner = magnify;
}
} // namespace
