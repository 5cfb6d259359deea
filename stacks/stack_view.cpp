// The stack view's computation. The stack's rectangle is scaled by its scale factor; in
// fullscreen the screen's rectangle is the window and a mode transform fits the scaled stack
// into it. A stack with no width or no height has nothing to fit: its mode transform stays the
// identity, so no ratio becomes infinite and the transform stays invertible.
#include "stacks/stack_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "graphics/tile_cache.h"
#include "display/display.h"
#include "foundation/foundation.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_services.h"
#include "stacks/stack_internal.h"

// Works out how a stack's area maps onto its window and keeps the result in a view state held by
// the stack. ZVStackViewCompute does the arithmetic from its input alone; the setters store one
// field and call Recompute, which gathers that input, looks up the screen in fullscreen and stores
// the rectangles and the transform. Points are mapped with the stored transform, so they follow
// the last recompute. ZVStackViewUpdateWindow runs the other way: it reads the real window,
// updates the view and the stack's rectangle, and then sends messages.
ZVAffineTransform ZVAffineTransformConcat(const ZVAffineTransform &first, const ZVAffineTransform &then)
{
    // The result applies first, then then.
    return {then.a * first.a + then.c * first.b,          then.b * first.a + then.d * first.b,
            then.a * first.c + then.c * first.d,          then.b * first.c + then.d * first.d,
            then.a * first.tx + then.c * first.ty + then.tx, then.b * first.tx + then.d * first.ty + then.ty};
}

namespace
{
ZVAffineTransform Scale(float x, float y) { return {x, 0, 0, y, 0, 0}; }
ZVAffineTransform Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }

// Clamped before the cast, because converting a double that does not fit the integer type is
// undefined in C++; 40000 becomes 32767.
int16_t Clamp16(double v) { return int16_t(std::clamp(v, -32768.0, 32767.0)); }
uint16_t ClampU16(double v) { return uint16_t(std::clamp(v, 0.0, 65535.0)); }

} // namespace

// All four corners are mapped, since a rotation or a negative scale can make any of them the
// leftmost or topmost. The size comes from the rounded edges, not from rounding the size: edges at
// 0.4 and 10.6 give x 0 and width 11.
ZVRectangle ZVRectangleMapThroughTransform(const ZVRectangle &rect, const ZVAffineTransform &t)
{
    double xs[4] = {double(rect.x), double(rect.x) + rect.width, double(rect.x), double(rect.x) + rect.width};
    double ys[4] = {double(rect.y), double(rect.y), double(rect.y) + rect.height, double(rect.y) + rect.height};
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    for (int i = 0; i < 4; i++)
    {
        double x = t.a * xs[i] + t.c * ys[i] + t.tx, y = t.b * xs[i] + t.d * ys[i] + t.ty;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
    left = std::floor(left + 0.5), top = std::floor(top + 0.5), right = std::floor(right + 0.5),
    bottom = std::floor(bottom + 0.5);
    return {Clamp16(left), Clamp16(top), ClampU16(right - left), ClampU16(bottom - top)};
}

namespace
{
ZVRectangle Intersect(const ZVRectangle &a, const ZVRectangle &b)
{
    // Edges are held in 32 bits, as a 16-bit x plus a 16-bit width can reach 98302.
    int32_t left = std::max<int32_t>(a.x, b.x), top = std::max<int32_t>(a.y, b.y);
    int32_t right = std::min<int32_t>(a.x + a.width, b.x + b.width), bottom = std::min<int32_t>(a.y + a.height, b.y + b.height);
    // Rectangles that are apart or only touch give a zero size, which keeps a negative difference
    // from wrapping in the unsigned width.
    if (right <= left || bottom <= top)
        return {int16_t(left), int16_t(top), 0, 0};
    return {int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
}
} // namespace

// The 2x2 part is inverted through its determinant, and the translation is the old one taken
// through that inverse and negated. A scale of 2 with tx 10 inverts to 0.5 with tx -5: 10 maps to
// 30, and 30 back to 10.
ZVAffineTransform ZVAffineTransformInvert(const ZVAffineTransform &t)
{
    double determinant = double(t.a) * t.d - double(t.b) * t.c;
    // A transform that flattens the plane has no inverse; the identity is returned so that no
    // division by zero reaches the callers.
    if (determinant == 0 || !std::isfinite(determinant))
        return {1, 0, 0, 1, 0, 0};
    double a = t.d / determinant, b = -t.b / determinant, c = -t.c / determinant, d = t.a / determinant;
    return {float(a), float(b), float(c), float(d), float(-(a * t.tx + c * t.ty)), float(-(b * t.tx + d * t.ty))};
}

ZVPoint ZVStackViewMapPoint(ZVPoint point, const ZVAffineTransform &t)
{
    // Truncation loses the fraction, so a round trip can be off by one: at scale 1.5, 3 maps to
    // 4.5 and then 4, and the inverse takes 4 to 2.67 and then 2.
    double x = t.a * point.x + t.c * point.y + t.tx, y = t.b * point.x + t.d * point.y + t.ty;
    return {Clamp16(std::trunc(x)), Clamp16(std::trunc(y))};
}

void ZVStackViewCompute(const ZVStackViewInput &input, ZVStackViewResult &r_result)
{
    // Zero, negative, infinite and NaN factors count as 1; the factor is a divisor further down.
    float factor = input.scalefactor > 0 && std::isfinite(input.scalefactor) ? input.scalefactor : 1.0f;
    ZVAffineTransform scale = Scale(factor, factor);
    ZVRectangle requested = input.requested;
    if (input.resizable)
    {
        requested.width = std::min(requested.width, input.maxwidth);
        requested.height = std::min(requested.height, input.maxheight);
    }
    double cx = requested.x * double(factor), cy = requested.y * double(factor);
    double cw = requested.width * double(factor), ch = requested.height * double(factor);
    const ZVRectangle &screen = input.screen;
    // Without a fitting mode the stack takes the screen's own area, and the step back through the
    // factor sets its size: a 1920 wide screen at factor 2 gives a stack 960 wide.
    if (input.fullscreen && input.mode == kZVFullscreenModeNone)
        cx = screen.x, cy = screen.y, cw = screen.width, ch = screen.height;
    else if (input.fullscreen && input.mode == kZVFullscreenModeNoScale)
        cx = screen.x + (screen.width - cw) / 2, cy = screen.y + (screen.height - ch) / 2;
    ZVRectangle scaled = {Clamp16(cx), Clamp16(cy), ClampU16(cw), ClampU16(ch)};
    r_result.windowrect = input.fullscreen ? screen : scaled;

    // The stack rectangle: the scaled one taken back, each edge to the nearest whole number.
    auto back = [factor](double v) { return std::floor(v / factor + 0.5); };
    double left = back(cx), top = back(cy), right = back(cx + cw), bottom = back(cy + ch);
    r_result.stackrect = {Clamp16(left), Clamp16(top), ClampU16(right - left), ClampU16(bottom - top)};

    ZVAffineTransform fit = {1, 0, 0, 1, 0, 0};
    float w = float(scaled.width), h = float(scaled.height);
    float W = float(r_result.windowrect.width), H = float(r_result.windowrect.height);
    // Needs no ratio, so it is handled before the test for an empty stack. A stack larger than the
    // screen gets a negative offset and stays centred.
    if (input.fullscreen && input.mode == kZVFullscreenModeNoScale)
        fit = Translate((W - w) / 2, (H - h) / 2);
    else if (input.fullscreen && w > 0 && h > 0)
    {
        switch (input.mode)
        {
        // Each axis has its own ratio, so proportions may change: 800x600 on 1920x1080 is scaled
        // by 2.4 across and 1.8 down.
        case kZVFullscreenModeExactFit:
            fit = Scale(W / w, H / h);
            break;
        case kZVFullscreenModeNoBorder:
        case kZVFullscreenModeLetterbox:
        case kZVFullscreenModeShowAll:
        {
            // For 800x600 on 1920x1080, the larger ratio 2.4 gives 1920x1440, which covers the
            // screen and loses 180 at top and bottom; the smaller ratio 1.8 gives 1440x1080, with
            // 240 free at each side.
            float ratio = input.mode == kZVFullscreenModeNoBorder ? std::max(W / w, H / h) : std::min(W / w, H / h);
            // The stack's centre goes to the origin, is scaled there and then moves to the
            // window's centre; with the ratio 1.8 above, tx is -400 * 1.8 + 960 = 240.
            fit = ZVAffineTransformConcat(ZVAffineTransformConcat(Translate(-w / 2, -h / 2), Scale(ratio, ratio)), Translate(W / 2, H / 2));
            break;
        }
        default:
            break;
        }
    }
    // The scale factor applies first, because the fit was worked out in scaled units.
    r_result.transform = ZVAffineTransformConcat(scale, fit);

    // The area starts at 0,0 because the transform leads to the window's own coordinates, not the
    // screen's.
    ZVRectangle window_area = {0, 0, r_result.windowrect.width, r_result.windowrect.height};
    r_result.visiblerect = ZVRectangleMapThroughTransform(window_area, ZVAffineTransformInvert(r_result.transform));
    // Letterbox and show all share a transform and differ only here. In the example above the
    // inverse sees x from -133 to 933; letterbox cuts that to 0 to 800, while show all keeps the
    // margins visible.
    if (input.fullscreen && (input.mode == kZVFullscreenModeLetterbox || input.mode == kZVFullscreenModeNoScale))
        r_result.visiblerect =
            Intersect(r_result.visiblerect, {0, 0, r_result.stackrect.width, r_result.stackrect.height});
}

// ---- The stack's view -------------------------------------------------------------------------

ZVStackViewState *ZVStackGetView(ZVStack *stack)
{
    if (stack->view == nullptr)
        stack->view = new (std::nothrow) ZVStackViewState();
    return stack->view;
}

void ZVStackViewDestroy(ZVStack *stack)
{
    // The view owns the tile cache, so the cache goes first. Clearing the pointer afterwards lets
    // a second call do nothing and ZVStackGetView make a new view.
    if (stack->view != nullptr)
        ZVTileCacheDestroy(stack->view->tilecache);
    delete stack->view;
    stack->view = nullptr;
}

bool ZVStackIsFullscreen(ZVStack *stack)
{
    // Reads the field directly, so that asking does not create a view.
    ZVStackViewState *view = stack->view;
    return (view != nullptr && view->fullscreen) || (ZVDisplayCurrent != nullptr && ZVDisplayCurrent->IsFullscreenOnly());
}

namespace
{
void Recompute(ZVStack *stack)
{
    ZVStackViewState *view = ZVStackGetView(stack);
    if (view == nullptr)
        return;
    // The screen starts empty and stays so outside fullscreen, where ZVStackViewCompute does not
    // read it.
    ZVStackViewInput input = {view->requestedrect, view->scalefactor, ZVStackIsFullscreen(stack), view->fullscreenmode,
                              (stack->flags & kZVStackFlagResizable) != 0, stack->maxwidth, stack->maxheight,
                              {0, 0, 0, 0}};
    if (input.fullscreen && ZVDisplayCurrent != nullptr)
    {
        ZVRectangle scaled = {view->requestedrect.x, view->requestedrect.y,
                              uint16_t(std::min(65535.0f, view->requestedrect.width * view->scalefactor)),
                              uint16_t(std::min(65535.0f, view->requestedrect.height * view->scalefactor))};
        const ZVDisplayInfo *screen = ZVDisplayFindScreenForRect(scaled);
        if (screen != nullptr)
            input.screen = ZVDisplayCurrent->GetFullscreenRect(*screen);
    }
    ZVStackViewResult result;
    ZVStackViewCompute(input, result);
    // Compared before the new values are stored, or no difference would be found. A plain move of
    // a windowed stack changes neither value and asks for no update.
    bool changed = memcmp(&result.transform, &view->transform, sizeof(ZVAffineTransform)) != 0 ||
                   memcmp(&result.visiblerect, &view->visiblerect, sizeof(ZVRectangle)) != 0;
    view->stackrect = result.stackrect;
    view->windowrect = result.windowrect;
    view->transform = result.transform;
    view->visiblerect = result.visiblerect;
    if (changed)
        view->updatepending = true;
}
} // namespace

ZVRectangle ZVStackViewSetRequestedRect(ZVStack *stack, const ZVRectangle &rect)
{
    ZVStackViewState *view = ZVStackGetView(stack);
    if (view == nullptr)
        return rect;
    view->requestedrect = rect;
    Recompute(stack);
    // May differ from the request: a resizable stack with a maximum width of 800 asked for 1000
    // gets 800 at scale factor 1.
    return view->stackrect;
}

void ZVStackViewSetFullscreen(ZVStack *stack, bool fullscreen)
{
    ZVStackViewState *view = ZVStackGetView(stack);
    if (view == nullptr || view->fullscreen == fullscreen)
        return;
    view->fullscreen = fullscreen;
    Recompute(stack);
}

void ZVStackViewSetFullscreenMode(ZVStack *stack, int32_t mode)
{
    ZVStackViewState *view = ZVStackGetView(stack);
    // The range test relies on the mode values being contiguous; a value outside it leaves the
    // view as it was.
    if (view == nullptr || mode < kZVFullscreenModeNone || mode > kZVFullscreenModeShowAll)
        return;
    view->fullscreenmode = mode;
    Recompute(stack);
}

void ZVStackViewSetScaleFactor(ZVStack *stack, float factor)
{
    ZVStackViewState *view = ZVStackGetView(stack);
    // Written as a negated comparison so that NaN is refused along with zero and negative factors.
    if (view == nullptr || view->scalefactor == factor || !(factor > 0))
        return;
    view->scalefactor = factor;
    Recompute(stack);
}

ZVPoint ZVStackViewStackToWindow(ZVStack *stack, ZVPoint point)
{
    ZVStackViewState *view = ZVStackGetView(stack);
    return view != nullptr ? ZVStackViewMapPoint(point, view->transform) : point;
}

ZVPoint ZVStackViewWindowToStack(ZVStack *stack, ZVPoint point)
{
    ZVStackViewState *view = ZVStackGetView(stack);
    // When the transform has no inverse, the identity stands in and the point comes back
    // unchanged.
    return view != nullptr ? ZVStackViewMapPoint(point, ZVAffineTransformInvert(view->transform)) : point;
}

void ZVStackViewUpdateWindow(ZVStack *stack, bool send_messages)
{
    ZVStackViewState *view = ZVStackGetView(stack);
    ZVRectangle actual;
    if (view == nullptr || stack->window == nullptr || !ZVDisplayGetWindowGeometry(stack->window, actual))
        return;
    view->reshapepending = false;
    if (memcmp(&actual, &view->windowrect, sizeof actual) == 0)
        return;
    // Must be worked out before the view's window rectangle is overwritten.
    bool resized = actual.width != view->windowrect.width || actual.height != view->windowrect.height;
    view->windowrect = actual;
    ZVRectangle rect = stack->rect;
    if (ZVStackIsFullscreen(stack))
    {
        // Set by hand, because Recompute raises it only when the transform or the visible
        // rectangle changes. The stack's own rectangle is kept in fullscreen.
        view->updatepending = true;
        Recompute(stack);
    }
    else
    {
        rect.x = actual.x;
        rect.y = actual.y;
        // Only a change of size is taken through the view: a move keeps the stack's size.
        if (resized)
        {
            ZVAffineTransform inverse = ZVAffineTransformInvert(view->transform);
            // The inverse's diagonal turns window units into stack units: at scale factor 2, a
            // window 1000 wide gives a stack 500 wide.
            rect.width = uint16_t(std::clamp(actual.width * std::fabs(inverse.a), 0.0f, 65535.0f));
            rect.height = uint16_t(std::clamp(actual.height * std::fabs(inverse.d), 0.0f, 65535.0f));
        }
        // Stored as the request too, so that a later recompute starts from where the user left the
        // window.
        view->requestedrect = rect;
        view->stackrect = rect;
        view->visiblerect = {0, 0, rect.width, rect.height};
    }
    ZVRectangle old = stack->rect;
    // Written before the messages go out, so that a handler reading it finds the new rectangle.
    stack->rect = rect;
    if (!send_messages || stack->curcard == nullptr)
        return;
    if (old.x != rect.x || old.y != rect.y)
    {
        // From now on ZVStackGetWindowStyle no longer leaves the placing to the window system.
        stack->state |= kZVStackStateWindowMoved;
        const double numbers[2] = {double(rect.x), double(rect.y)};
        ZVStackSendMessageWithNumbers(stack->curcard, "moveStack", numbers, 2);
    }
    // Called after a plain move as well, with the old size to compare against.
    ZVStackResized(stack, old.width, old.height);
}
