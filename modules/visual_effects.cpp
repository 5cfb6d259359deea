// The visual-effect runner and the frames of each effect. The start picture is the window as it
// was (taken before the change); each effect draws its end picture (the card, or a colour) and
// then its frames straight into the window's pixels, from elapsed 0 to exactly its duration,
// waiting through the display between frames. The last end picture starts the next effect.
#include "modules/visual_effects.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "display/display.h"
#include "foundation/foundation.h"
#include "display/display_gtk.h"
#include "stacks/stack_window.h"
#include "graphics/gfx/gfx.h"
#include "stacks/redraw.h"
#include "graphics/screen_context.h"
#include "stacks/audio_clip.h"
#include "system/secure_mode.h"
#include "system/settings.h"
#include "system/stream.h"
#include "system/system.h"
#include "platform/window.h"
#include "script/object_services.h"
#include "script/utilities.h"
#include "script/display_host.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_services.h"
#include "stacks/stack_view.h"
#include "modules/interface_effects.h"

// The queue, detached for playing (interface_effects.cpp keeps it).
void ZVVisualEffectQueueTake(std::vector<ZVVisualEffectRecord> &r_effects);

namespace
{
// Values that a record's direction, kind and image fields are compared with. The three groups
// share one numbering and no number stands in two of them, so a value must not be moved without
// changing whatever fills the records.
enum : uint32_t
{
    kClose = 3,
    kOpen = 4,
    kIn = 5,
    kOut = 6,
    kDown = 7,
    kLeft = 8,
    kRight = 9,
    kUp = 10,
    kBottom = 11,
    kCenter = 12,
    kTop = 13,

    kBarnDoor = 14,
    kCheckerboard = 16,
    kDissolve = 17,
    kIris = 18,
    kPlain = 19,
    kPush = 20,
    kReveal = 21,
    kScroll = 22,
    kShrink = 23,
    kStretch = 24,
    kVenetianBlinds = 25,
    kWipe = 27,
    kZoom = 28,

    kBlack = 37,
    kGray = 39,
    kInverse = 40,
    kWhite = 41,
};

// The picture taken for the next effect: the whole window of its stack, in device pixels.
ZVStack *s_snapshot_stack = nullptr;
// Holds one reference, given up in ZVStackEffectDropSnapshot. The stack pointer beside it is only
// compared, never followed.
ZVGfxImage *s_snapshot = nullptr;

ZVPlatformWindow *WindowOf(ZVStack *stack)
{
    return stack != nullptr && stack->window != nullptr ? ZVDisplayPlatformWindow(stack->window) : nullptr;
}

// Prefers the size the platform reports. When that fails or is empty, the size is the stack's
// rectangle, moved to the origin and mapped to device pixels.
void WindowSize(ZVStack *stack, int32_t &r_width, int32_t &r_height)
{
    ZVPlatformRect rect = {0, 0, 0, 0};
    if (!ZVPlatformWindowGetRect(WindowOf(stack), rect) || rect.width <= 0 || rect.height <= 0)
    {
        ZVRectangle card = ZVRectangleMapThroughTransform({0, 0, stack->rect.width, stack->rect.height},
                                                          ZVStackGetDeviceTransform(stack));
        rect.width = card.width;
        rect.height = card.height;
    }
    r_width = rect.width;
    r_height = rect.height;
}

// A new opaque picture of the size, drawn by the function with the origin moved to (x, y).
template <typename Draw> ZVGfxImage *Picture(int32_t x, int32_t y, int32_t width, int32_t height, Draw draw)
{
    ZVGfxContext *gfx;
    // The sign test comes before the casts, since a width of -1 would turn into 4294967295. A null
    // result means no picture; otherwise the caller owns the reference.
    if (width <= 0 || height <= 0 || !ZVGfxContextCreate(uint32_t(width), uint32_t(height), false, gfx))
        return nullptr;
    // Lets the draw function work in window coordinates: with x = 40, what it draws at 40 lands in
    // column 0 of the picture.
    ZVGfxContextTranslateCTM(gfx, float(-x), float(-y));
    draw(gfx);
    ZVGfxImage *image = nullptr;
    ZVGfxContextCopyImage(gfx, image);
    ZVGfxContextRelease(gfx);
    return image;
}

// The stack's current card over the device rectangle.
void DrawCard(ZVStack *stack, ZVGfxContext *gfx, int32_t x, int32_t y, int32_t width, int32_t height)
{
    ZVGraphicsContext drawing(gfx);
    // The rectangle is narrowed to 16-bit fields, so the offsets must fit int16_t and the sizes
    // uint16_t.
    ZVCardRenderDirect(stack, &drawing, {int16_t(x), int16_t(y), uint16_t(width), uint16_t(height)});
}

// The level runs from 0 for black to 1 for white. Saving and restoring keeps the blend mode and
// colour from reaching later drawing.
void Fill(ZVGfxContext *gfx, const ZVGfxRectangle &rect, float level, ZVGfxBlendMode mode)
{
    ZVGfxContextSave(gfx);
    ZVGfxContextSetBlendMode(gfx, mode);
    ZVGfxContextSetFillRGBAColor(gfx, level, level, level, 1);
    ZVGfxContextBeginPath(gfx);
    ZVGfxContextAddRectangle(gfx, rect);
    ZVGfxContextFill(gfx);
    ZVGfxContextRestore(gfx);
}

// Part (sx, sy, sw, sh) of the picture drawn at (dx, dy) with size (dw, dh), in the frame's
// coordinates (the rectangle's origin is added to the destination).
void Put(ZVGfxContext *gfx, const ZVEffectFrame &frame, ZVGfxImage *image, float sx, float sy, float sw, float sh,
         float dx, float dy, float dw, float dh, float opacity = 1)
{
    // Empty parts are normal: at elapsed 0 and at the full duration many effects ask for a strip
    // of no width or height. Skipping them here spares each effect its own test.
    if (image == nullptr || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    ZVGfxContextSave(gfx);
    ZVGfxContextSetOpacity(gfx, opacity);
    ZVGfxContextDrawSubImage(gfx, image, {sx, sy, sw, sh}, {float(frame.x) + dx, float(frame.y) + dy, dw, dh}, 1);
    ZVGfxContextRestore(gfx);
}

// The part at its own place.
void Part(ZVGfxContext *gfx, const ZVEffectFrame &frame, ZVGfxImage *image, float x, float y, float w, float h)
{
    Put(gfx, frame, image, x, y, w, h, x, y, w, h);
}

// The whole picture at an offset.
void Whole(ZVGfxContext *gfx, const ZVEffectFrame &frame, ZVGfxImage *image, float dx, float dy)
{
    // Takes the picture to be exactly as large as the frame, which holds because both start and
    // end pictures are made at the area's size.
    float w = float(frame.width), h = float(frame.height);
    Put(gfx, frame, image, 0, 0, w, h, dx, dy, w, h);
}

// Push, reveal, scroll and wipe move left when no direction is given.
uint32_t SlideDirection(uint32_t direction)
{
    return direction == kDown || direction == kUp || direction == kRight || direction == kLeft ? direction : kLeft;
}

// Shrink and stretch keep the centre when no edge is given.
uint32_t Edge(uint32_t direction) { return direction == kBottom || direction == kTop ? direction : kCenter; }

} // namespace

bool ZVStackEffectEndPicture(ZVStack *stack, const ZVVisualEffectRecord &effect, int32_t x, int32_t y, int32_t width,
                             int32_t height, ZVGfxImage *&r_image)
{
    r_image = Picture(x, y, width, height, [&](ZVGfxContext *gfx) {
        ZVGfxRectangle rect = {float(x), float(y), float(width), float(height)};
        // The rectangle is in window coordinates because Picture has already moved the origin.
        ZVGfxContextClipToRect(gfx, rect);
        switch (effect.image)
        {
        case kBlack:
            Fill(gfx, rect, 0, kZVGfxBlendModeSourceOver);
            break;
        case kGray:
            Fill(gfx, rect, 0.5f, kZVGfxBlendModeSourceOver);
            break;
        case kWhite:
            Fill(gfx, rect, 1, kZVGfxBlendModeSourceOver);
            break;
        case kInverse:
            DrawCard(stack, gfx, x, y, width, height);
            // Difference with white inverts what the card left there: a channel at 0.2 becomes 1 -
            // 0.2 = 0.8. The card must therefore be drawn first.
            Fill(gfx, rect, 1, kZVGfxBlendModeDifference);
            break;
        default:
            DrawCard(stack, gfx, x, y, width, height);
            break;
        }
    });
    return r_image != nullptr;
}

// Gives milliseconds, as PlayFrames measures elapsed time. With a rate of 2000 and a divisor of 3
// the result is 666, or 1332 for a dissolve.
uint32_t ZVVisualEffectDuration(uint32_t kind, uint32_t speed, uint32_t rate)
{
    if (speed < kZVVisualSpeedVerySlow || speed > kZVVisualSpeedVeryFast)
        speed = kZVVisualSpeedNormal;
    // The lower bound of 1 matters to PlayFrames, which divides by the duration when it fades; a
    // rate of 0 gives 1.
    uint32_t duration = std::max<uint32_t>(rate / (speed - 29), 1);
    return kind == kDissolve ? duration * 2 : duration;
}

void ZVEffectDrawStart(ZVGfxContext *target, const ZVEffectFrame &frame) { Whole(target, frame, frame.start, 0, 0); }

// Draws one frame from the elapsed time alone, keeping nothing between calls, so frames can be
// skipped freely. Layers are painted back to front. False means the kind has no frames here and
// nothing was drawn; the caller then shows the start picture.
bool ZVEffectDrawFrame(ZVGfxContext *gfx, const ZVEffectFrame &frame)
{
    ZVGfxImage *s = frame.start, *e = frame.end;
    const uint32_t w = uint32_t(frame.width), h = uint32_t(frame.height);
    const uint32_t elapsed = frame.elapsed, duration = std::max<uint32_t>(frame.duration, 1);
    const float t = float(elapsed) / float(duration);
    const uint32_t direction = frame.effect->direction;
    const float fw = float(w), fh = float(h);
    switch (frame.effect->kind)
    {
    case kBarnDoor:
    {
        if (direction == kClose)
        {
            // The start picture narrows towards the middle over the end picture. With w = 200 and
            // a quarter of the time gone, f = 25 and width = 150, so it still covers columns 25 to
            // 175. The product is taken in 64 bits so that it cannot overflow before the division.
            uint32_t f = uint32_t(uint64_t(elapsed) * (w / 2) / duration);
            uint32_t width = uint32_t(uint64_t(w) * (duration - elapsed) / duration);
            Whole(gfx, frame, e, 0, 0);
            Part(gfx, frame, s, float(f), 0, float(width), fh);
        }
        else
        {
            // The opening case grows the end picture from the middle: at a quarter of the time
            // with w = 200, f = 75 and width = 50, giving columns 75 to 125.
            uint32_t f = uint32_t(uint64_t(duration - elapsed) * (w / 2) / duration);
            uint32_t width = uint32_t(uint64_t(elapsed) * w / duration);
            Whole(gfx, frame, s, 0, 0);
            Part(gfx, frame, e, float(f), 0, float(width), fh);
        }
        return true;
    }
    case kCheckerboard:
    {
        Whole(gfx, frame, s, 0, 0);
        // Each square grows downwards from 0 to 128 pixels, twice its side, because the squares in
        // a column start 128 apart and must meet at the end.
        int32_t g = int32_t(uint64_t(64) * 2 * elapsed / duration);
        for (uint32_t column = 0; column * 64 < w; column++)
        {
            int32_t x = int32_t(column * 64);
            // Odd columns start one square higher. Halfway, with g = 64, even columns show rows 0
            // to 64 and odd ones rows 64 to 128, which makes the chequered pattern; the square at
            // -64 is still above the top edge.
            for (int32_t y = (column & 1) != 0 ? -64 : 0; y < int32_t(h); y += 128)
            {
                int32_t top = std::max(y, 0), bottom = std::min(y + g, int32_t(h));
                if (bottom > top)
                    Part(gfx, frame, e, float(x), float(top), float(std::min<int32_t>(64, int32_t(w) - x)),
                         float(bottom - top));
            }
        }
        return true;
    }
    case kDissolve:
        Whole(gfx, frame, s, 0, 0);
        // The end picture's opacity is the share of time gone, so at 1 it hides the start picture
        // fully.
        Put(gfx, frame, e, 0, 0, fw, fh, 0, 0, fw, fh, t);
        return true;
    case kIris:
    {
        bool close = direction == kClose;
        // The window in the middle changes size while the pictures stay in place and unscaled.
        // Opening with w = 200 and t = 0.25 gives sw = 50 and ox = 75, so columns 75 to 125 show
        // the end picture.
        float scale = close ? 1 - t : t;
        float sw = std::trunc(scale * fw), sh = std::trunc(scale * fh);
        float ox = std::trunc((1 - scale) * float(w >> 1)), oy = std::trunc((1 - scale) * float(h >> 1));
        Whole(gfx, frame, close ? e : s, 0, 0);
        Part(gfx, frame, close ? s : e, ox, oy, sw, sh);
        return true;
    }
    case kPush:
    case kReveal:
    case kScroll:
    case kWipe:
    {
        uint32_t slide = SlideDirection(direction);
        bool across = slide == kLeft || slide == kRight;
        // Distance covered so far in whole pixels, along the width for left and right and the
        // height for up and down. Halfway down a height of 300 it is 150.
        float g = float(uint64_t(elapsed) * (across ? w : h) / duration);
        if (frame.effect->kind == kPush)
        {
            // Both pictures move together and stay edge to edge. Moving right with fw = 200 and g
            // = 50, the start picture is at 50 and the end picture at -150, so they meet at column
            // 50. What falls outside is cut by the clip in DrawOnWindow.
            float sx = slide == kLeft ? -g : slide == kRight ? g : 0;
            float sy = slide == kUp ? -g : slide == kDown ? g : 0;
            float ex = slide == kLeft ? fw - g : slide == kRight ? g - fw : 0;
            float ey = slide == kUp ? fh - g : slide == kDown ? g - fh : 0;
            Whole(gfx, frame, s, sx, sy);
            Whole(gfx, frame, e, ex, ey);
        }
        else if (frame.effect->kind == kReveal)
        {
            // The end picture stays still and only the strip the start picture has left is drawn.
            // Moving left with fw = 200 and g = 50 that is columns 150 to 200, while the start
            // picture sits at -50.
            if (slide == kDown)
                Part(gfx, frame, e, 0, 0, fw, g);
            else if (slide == kLeft)
                Part(gfx, frame, e, fw - g, 0, g, fh);
            else if (slide == kRight)
                Part(gfx, frame, e, 0, 0, g, fh);
            else
                Part(gfx, frame, e, 0, fh - g, fw, g);
            Whole(gfx, frame, s, slide == kLeft ? -g : slide == kRight ? g : 0, slide == kUp ? -g : slide == kDown ? g : 0);
        }
        else if (frame.effect->kind == kScroll)
        {
            // Here the start picture stays still and the end picture slides in over it, reaching
            // offset 0 at the full duration.
            Whole(gfx, frame, s, 0, 0);
            if (slide == kDown)
                Whole(gfx, frame, e, 0, std::trunc(fh * t) - fh);
            else if (slide == kLeft)
                Whole(gfx, frame, e, fw - std::trunc(fw * t), 0);
            else if (slide == kRight)
                Whole(gfx, frame, e, std::trunc(fw * t) - fw, 0);
            else
                Whole(gfx, frame, e, 0, fh - std::trunc(fh * t));
        }
        else if (slide == kDown)
        {
            // Only a wipe gets this far. Neither picture moves; the border between them does, and
            // the two parts always add up to the whole frame.
            Part(gfx, frame, e, 0, 0, fw, g);
            Part(gfx, frame, s, 0, g, fw, fh - g);
        }
        else if (slide == kRight)
        {
            Part(gfx, frame, e, 0, 0, g, fh);
            Part(gfx, frame, s, g, 0, fw - g, fh);
        }
        else if (slide == kUp)
        {
            Part(gfx, frame, e, 0, fh - g, fw, g);
            Part(gfx, frame, s, 0, 0, fw, fh - g);
        }
        else
        {
            Part(gfx, frame, e, fw - g, 0, g, fh);
            Part(gfx, frame, s, 0, 0, fw - g, fh);
        }
        return true;
    }
    case kShrink:
    {
        // f is the height left for the squeezed start picture and d its top. Halfway with h = 300,
        // f = 150 and d is 150 for the bottom edge, 75 for the centre and 0 for the top. The end
        // picture fills the rows above and below.
        uint32_t f = h - uint32_t(uint64_t(elapsed) * h / duration);
        uint32_t edge = Edge(direction);
        uint32_t d = edge == kBottom ? h - f : edge == kCenter ? (h - f) / 2 : 0;
        Part(gfx, frame, e, 0, 0, fw, float(d));
        Part(gfx, frame, e, 0, float(f + d), fw, float(h - (f + d)));
        Put(gfx, frame, s, 0, 0, fw, fh, 0, float(d), fw, float(f));
        return true;
    }
    case kStretch:
    {
        // The reverse of shrink: the end picture is squeezed into d rows and grows over the start
        // picture. At a quarter of the time with h = 300, d = 75 and the centred top is 225 / 2 =
        // 112.
        uint32_t d = uint32_t(uint64_t(elapsed) * h / duration);
        uint32_t edge = Edge(direction);
        uint32_t a = edge == kBottom ? h - d : edge == kCenter ? (h - d) / 2 : 0;
        Whole(gfx, frame, s, 0, 0);
        Put(gfx, frame, e, 0, 0, fw, fh, 0, float(a), fw, float(d));
        return true;
    }
    case kVenetianBlinds:
    {
        Whole(gfx, frame, s, 0, 0);
        float strip = float(uint64_t(elapsed) * 64 / duration);
        // Every band of 64 rows fills from its own top. The last is cut to what remains: with h =
        // 100 the band at 64 gets at most 36 rows. When h is a multiple of 64 the final pass has
        // no height and Put skips it.
        for (uint32_t g = 0; g <= h; g += 64)
            Part(gfx, frame, e, 0, float(g), fw, std::min(strip, fh - float(g)));
        return true;
    }
    case kZoom:
    {
        bool out = direction == kOut || direction == kOpen;
        // Unlike the iris, the whole picture is scaled about the centre. For out and open the end
        // picture grows over the start; for other directions the start picture shrinks to nothing
        // over the end.
        float scale = out ? t : 1 - t;
        float sw = std::trunc(scale * fw), sh = std::trunc(scale * fh);
        Whole(gfx, frame, out ? s : e, 0, 0);
        Put(gfx, frame, out ? e : s, 0, 0, fw, fh, std::trunc((fw - sw) / 2), std::trunc((fh - sh) / 2), sw, sh);
        return true;
    }
    // Covers kPlain as well as kinds that have no case.
    default:
        return false;
    }
}

void ZVStackEffectDropSnapshot()
{
    if (s_snapshot != nullptr)
        ZVGfxImageRelease(s_snapshot);
    s_snapshot = nullptr;
    s_snapshot_stack = nullptr;
}

// Passes the picture on when another stack is to play the effect. It is ignored unless the picture
// was taken for the first stack.
void ZVStackEffectGiveSnapshot(ZVStack *from, ZVStack *to)
{
    if (s_snapshot != nullptr && s_snapshot_stack == from)
        s_snapshot_stack = to;
}

// Must run before the card changes, since it draws the card that is current now. The old picture
// goes first, so a failed attempt leaves none and ZVStackEffectRun reads the window's pixels
// instead.
void ZVStackEffectSnapshot(ZVStack *stack)
{
    ZVStackEffectDropSnapshot();
    if (WindowOf(stack) == nullptr || stack->curcard == nullptr)
        return;
    int32_t width, height;
    WindowSize(stack, width, height);
    s_snapshot = Picture(0, 0, width, height, [&](ZVGfxContext *gfx) { DrawCard(stack, gfx, 0, 0, width, height); });
    if (s_snapshot != nullptr)
        s_snapshot_stack = stack;
}

namespace
{
// What the window shows now (it is not drawn while the screen is locked): the start picture
// when none was taken.
ZVGfxImage *WindowPicture(ZVPlatformWindow *window, int32_t width, int32_t height)
{
    void *pixels;
    int32_t stride;
    ZVPlatformRect locked;
    if (!ZVPlatformWindowLockPixels(window, {0, 0, width, height}, pixels, stride, locked))
        return nullptr;
    ZVGfxImage *image = nullptr;
    // The locked rectangle can differ from the one asked for. If it does not begin at the window's
    // corner the picture would be shifted, so none is made; the unlock still happens.
    if (locked.x == 0 && locked.y == 0)
    {
        ZVGfxRaster raster = {kZVGfxRasterFormatPremultipliedARGB, uint32_t(locked.width), uint32_t(locked.height),
                              uint32_t(stride), pixels};
        if (!ZVGfxImageCreateWithRaster(raster, image))
            image = nullptr;
    }
    ZVPlatformWindowUnlockPixels(window, locked);
    return image;
}

// Draws into the window's pixels over the rectangle and has them shown.
template <typename Draw> void DrawOnWindow(ZVPlatformWindow *window, const ZVEffectFrame &frame, Draw draw)
{
    void *pixels;
    int32_t stride;
    ZVPlatformRect locked;
    if (!ZVPlatformWindowLockPixels(window, {frame.x, frame.y, frame.width, frame.height}, pixels, stride, locked))
        return;
    ZVGfxContext *gfx;
    if (ZVGfxContextCreateWithPixels(uint32_t(locked.width), uint32_t(locked.height), uint32_t(stride), pixels, true,
                                     gfx))
    {
        // The pixels begin at the locked rectangle's corner, not the frame's. If the frame starts
        // at x = 10 and the lock at 8, window column 10 is column 2 here. The clip then keeps
        // drawing inside the frame.
        ZVGfxContextTranslateCTM(gfx, float(-locked.x), float(-locked.y));
        ZVGfxContextClipToRect(gfx, {float(frame.x), float(frame.y), float(frame.width), float(frame.height)});
        draw(gfx);
        ZVGfxContextRelease(gfx);
    }
    ZVPlatformWindowUnlockPixels(window, locked);
    ZVPlatformWindowFlushDrawing();
}

// The steady clock does not jump when the system time is set, so an effect neither stalls nor
// skips because of it.
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Waits the seconds through the display; true when the user or the engine stopped the wait.
bool WaitAborted(double seconds)
{
    // A late frame gives zero or a negative time; the wait is then skipped but the abort key is
    // still checked.
    if (seconds > 0 && ZVTheDisplayHost.Get().Wait(seconds, false, false))
        return true;
    return ZVTheDisplayHost.Get().CheckAbortKey();
}

// Plays one effect from elapsed 0 to exactly its duration; frames after an abort jump to the end.
// With a fading stack the window's opacity moves from the applied blend level to the set one
// (both opacity percentages) as the frames go.
void PlayFrames(ZVPlatformWindow *window, ZVEffectFrame &frame, bool &x_aborted, ZVStack *fading)
{
    // A negative start means the clock is not running. It is set after the first frame is drawn,
    // so that frame's cost does not eat into the effect.
    double start = -1;
    frame.elapsed = 0;
    while (true)
    {
        DrawOnWindow(window, frame, [&](ZVGfxContext *gfx) {
            if (!ZVEffectDrawFrame(gfx, frame))
                ZVEffectDrawStart(gfx, frame);
        });
        if (fading != nullptr)
        {
            float t = float(frame.elapsed) / float(frame.duration);
            float from = std::min<uint8_t>(fading->oldblendlevel, 100), to = std::min<uint8_t>(fading->blendlevel, 100);
            // Turns the blended percentage into 0 to 255. From 100 to 50 at t = 0.5 it is 75
            // percent, or 191 after truncation.
            ZVStackSetOpacity(fading, uint8_t(int32_t((t * (to - from) * 255 + from * 255) / 100)));
            ZVPlatformWindowSystemSync();
        }
        if (start < 0)
            start = Now();
        // The only way out of the loop, placed after the drawing so that the frame at the full
        // duration is shown even after an abort.
        if (frame.elapsed >= frame.duration)
            return;
        uint32_t next = frame.duration;
        if (!x_aborted)
        {
            double spent = std::ceil((Now() - start) * 1000);
            // The next frame is placed at the time already spent, so slow drawing drops frames
            // instead of lengthening the effect. If drawing ends at 55.2 the next frame is 56 and
            // the wait is 0.8 milliseconds. Moving on by at least 1 guarantees that the loop ends.
            next = spent >= double(frame.duration) ? frame.duration : uint32_t(std::max(spent, 0.0));
            if (next <= frame.elapsed)
                next = frame.elapsed + 1;
            next = std::min(next, frame.duration);
            if (WaitAborted(start + next / 1000.0 - Now()))
            {
                // The flag stays set for the caller, so each later effect draws just its first and
                // last frames.
                x_aborted = true;
                next = frame.duration;
            }
        }
        frame.elapsed = next;
    }
}

// Starts the effect's sound in place of the one playing: the stack's audio clip of the name, else
// the sound file of that path (where secure mode allows files) as a temporary clip. A sound that
// is neither is skipped.
void StartSound(ZVStack *stack, ZVStringRef sound)
{
    ZVObject *found = nullptr;
    ZVAudioClip *clip = nullptr;
    if (ZVStackFindClipByNameOrNumber(stack, kZVObjectTypeAudioClip, sound, found))
        clip = ZVObjectAsAudioClip(found);
    if (clip == nullptr && ZVSecureModeCanAccessDisk() && ZVSystemObject != nullptr && ZVSystemObject->FileExists(sound))
    {
        ZVStreamHandle *stream = ZVSystemOpenFile(sound, 0);
        if (stream != nullptr)
        {
            clip = static_cast<ZVAudioClip *>(ZVAudioClipConstruct());
            bool read = ZVAudioClipImport(clip, sound, stream);
            ZVStreamRelease(stream);
            if (read)
                ZVAudioClipMarkTemporary(clip);
            else
            {
                // The clip was made here and belongs to no stack yet, so a failed import has to
                // delete it.
                ZVObjectDelete(clip);
                clip = nullptr;
            }
        }
    }
    if (clip == nullptr)
        return;
    ZVAudioClipStopPlaying();
    ZVAudioClipSetLooping(false);
    ZVAudioClipSetCurrent(clip);
    ZVAudioClipPollCurrent();
    // The message is queued only if the clip is still current after the poll.
    if (ZVAudioClipGetCurrent() == clip)
        ZVDisplayDelayMessageObject(clip, ZVNameLookupCString("internal"), 250);
}
} // namespace

bool ZVStackEffectRun(ZVStack *stack, const ZVRectangle &area)
{
    std::vector<ZVVisualEffectRecord> effects;
    // From here the records belong to this function. It has no early return, so they are freed at
    // the end even when nothing can be played.
    ZVVisualEffectQueueTake(effects);
    ZVPlatformWindow *window = WindowOf(stack);
    bool playable = !effects.empty() && window != nullptr && stack->opened != 0 && stack->curcard != nullptr;
    ZVGfxImage *start = nullptr;
    int32_t window_width = 0, window_height = 0;
    if (playable)
    {
        WindowSize(stack, window_width, window_height);
        // Either branch gives start a reference of its own, which is why the stored picture can be
        // dropped just below. A picture taken for another stack is not used.
        start = s_snapshot != nullptr && s_snapshot_stack == stack ? ZVGfxImageRetain(s_snapshot)
                                                                    : WindowPicture(window, window_width, window_height);
    }
    ZVStackEffectDropSnapshot();

    // The area in device pixels, within the window.
    ZVRectangle card = {0, 0, stack->rect.width, stack->rect.height};
    ZVRectangle device = ZVRectangleMapThroughTransform(ZVRectangleIntersect(card, area), ZVStackGetDeviceTransform(stack));
    int32_t x0 = std::max<int32_t>(device.x, 0), y0 = std::max<int32_t>(device.y, 0);
    // When nothing is playable the window size is still 0, so x1 cannot exceed x0 and the test
    // below fails. Otherwise this trims the area: a device x of -10 with width 100 gives columns 0
    // to 90.
    int32_t x1 = std::min<int32_t>(device.x + device.width, window_width);
    int32_t y1 = std::min<int32_t>(device.y + device.height, window_height);
    if (start == nullptr || x1 <= x0 || y1 <= y0)
    {
        playable = false;
        if (start != nullptr)
            ZVGfxImageRelease(start);
    }

    bool aborted = false;
    if (playable)
    {
        stack->state |= kZVStackStateEffectPlaying;
        // The earlier setting is kept and put back afterwards, since messages may already have
        // been locked by the caller.
        bool lockmessages = ZVLockMessages;
        ZVLockMessages = true;
        ZVRedrawLockScreen();
        // The start picture cut to the area.
        ZVGfxImage *from = Picture(x0, y0, x1 - x0, y1 - y0, [&](ZVGfxContext *gfx) {
            ZVGfxContextDrawImage(gfx, start, {0, 0, float(ZVGfxImageGetWidth(start)), float(ZVGfxImageGetHeight(start))},
                                  1);
        });
        ZVGfxImageRelease(start);
        for (const ZVVisualEffectRecord &effect : effects)
        {
            if (from == nullptr)
                break;
            ZVEffectFrame frame = {from, nullptr, &effect, x0, y0, x1 - x0, y1 - y0, 0,
                                   ZVVisualEffectDuration(effect.kind, effect.speed, ZVEffectRate)};
            // A plain effect has frames only while the window's opacity changes.
            bool fading = effect.kind == kPlain && stack->blendlevel != stack->oldblendlevel;
            if (effect.kind != kPlain)
                ZVStackEffectEndPicture(stack, effect, x0, y0, x1 - x0, y1 - y0, frame.end);
            // The sound starts with the effect; the wait lets it get going. An abort here drops
            // this effect and the rest.
            if (effect.sound != nullptr)
            {
                // Shows the start picture while the sound is prepared and the wait runs, so the
                // window does not change early.
                DrawOnWindow(window, frame, [&](ZVGfxContext *gfx) { ZVEffectDrawStart(gfx, frame); });
                StartSound(stack, effect.sound);
                if (WaitAborted(ZVSyncRate / 1000.0))
                {
                    aborted = true;
                    if (frame.end != nullptr)
                        ZVGfxImageRelease(frame.end);
                    break;
                }
            }
            if ((effect.kind != kPlain && frame.end != nullptr) || fading)
            {
                PlayFrames(window, frame, aborted, fading ? stack : nullptr);
                // Records the level now shown, so a further plain effect in the queue does not
                // repeat the fade.
                if (fading)
                    stack->oldblendlevel = stack->blendlevel;
            }
            if (frame.end != nullptr)
            {
                ZVGfxImageRelease(from);
                // Ownership moves along the chain: the old start is released and the end picture
                // becomes the next start. A plain effect has no end picture, so from stays as it
                // was.
                from = frame.end;
            }
        }
        if (from != nullptr)
            ZVGfxImageRelease(from);
        ZVRedrawUnlockScreen();
        ZVLockMessages = lockmessages;
        stack->state &= ~kZVStackStateEffectPlaying;
        // Comes after the screen is unlocked and the playing flag cleared, so the stack's normal
        // drawing can replace the last frame.
        ZVStackDirtyRect(stack, area);
    }
    for (ZVVisualEffectRecord &effect : effects)
        ZVVisualEffectRecordFree(effect);
    return aborted;
}
