// The stack view: how a stack's card area maps onto its window. The stack's scale factor and,
// in fullscreen, one of the fullscreen modes fit the stack to the screen; the view keeps the
// requested, stack, window and visible rectangles, the stack-to-window transform, the dirty
// state and the pixel scale. The computation itself is a function of its inputs, so the modes
// can be judged without a window.
#pragma once

#include <cstdint>

#include "script/exec_value.h"

class ZVStack;
struct ZVTileCache;

// x' = a x + c y + tx, y' = b x + d y + ty.
struct ZVAffineTransform
{
    float a, b, c, d, tx, ty;
};

enum : int32_t
{
    kZVFullscreenModeNone = 1,
    kZVFullscreenModeExactFit = 2,
    kZVFullscreenModeLetterbox = 3,
    kZVFullscreenModeNoBorder = 4,
    kZVFullscreenModeNoScale = 5,
    kZVFullscreenModeShowAll = 6,
};

struct ZVStackViewState
{
    bool fullscreen = false;
    int32_t fullscreenmode = kZVFullscreenModeNone;
    ZVRectangle requestedrect = {0, 0, 0, 0};
    ZVRectangle stackrect = {0, 0, 0, 0};
    ZVRectangle windowrect = {0, 0, 0, 0};
    ZVRectangle visiblerect = {0, 0, 0, 0};
    bool updatepending = false;
    bool reshapepending = false;
    ZVAffineTransform transform = {1, 0, 0, 1, 0, 0};
    float scalefactor = 1.0f;
    float pixelscale = 1.0f;
    // Present while accelerated rendering or a compositor type is set; owned.
    ZVTileCache *tilecache = nullptr;
};

// What the view is computed from, and what comes out.
struct ZVStackViewInput
{
    ZVRectangle requested;
    float scalefactor;
    bool fullscreen;
    int32_t mode;
    bool resizable;
    uint16_t maxwidth, maxheight;
    ZVRectangle screen; // the fullscreen rectangle of the screen that holds the stack
};
struct ZVStackViewResult
{
    ZVRectangle windowrect;
    ZVRectangle stackrect;
    ZVRectangle visiblerect;
    ZVAffineTransform transform;
};

void ZVStackViewCompute(const ZVStackViewInput &input, ZVStackViewResult &r_result);

ZVAffineTransform ZVAffineTransformInvert(const ZVAffineTransform &transform);
// The transform that applies first, then then.
ZVAffineTransform ZVAffineTransformConcat(const ZVAffineTransform &first, const ZVAffineTransform &then);
// The rectangle's corners through the transform, as the integer rectangle that holds them.
ZVRectangle ZVRectangleMapThroughTransform(const ZVRectangle &rect, const ZVAffineTransform &transform);
// Each coordinate truncated toward zero.
ZVPoint ZVStackViewMapPoint(ZVPoint point, const ZVAffineTransform &transform);

// The stack's view, made on first use (none when out of memory).
ZVStackViewState *ZVStackGetView(ZVStack *stack);
void ZVStackViewDestroy(ZVStack *stack);
// Fullscreen when the stack asks for it or the display shows only fullscreen windows.
bool ZVStackIsFullscreen(ZVStack *stack);
// The requested rectangle becomes the rectangle, the view is recomputed against the screen
// that holds it, and the stack rectangle that results comes back.
ZVRectangle ZVStackViewSetRequestedRect(ZVStack *stack, const ZVRectangle &rect);
void ZVStackViewSetFullscreen(ZVStack *stack, bool fullscreen);
void ZVStackViewSetFullscreenMode(ZVStack *stack, int32_t mode);
void ZVStackViewSetScaleFactor(ZVStack *stack, float factor);
ZVPoint ZVStackViewStackToWindow(ZVStack *stack, ZVPoint point);
// The window's actual rectangle is read; when it changed, the stack takes it (through the view
// for its size), and with messages "moveStack" and "resizeStack" go to the current card.
void ZVStackViewUpdateWindow(ZVStack *stack, bool send_messages);
ZVPoint ZVStackViewWindowToStack(ZVStack *stack, ZVPoint point);
