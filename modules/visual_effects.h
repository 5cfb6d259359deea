// The visual-effect runner: the picture a stack's window shows is taken before a change, the
// picture after it is drawn for each queued effect, and the effect's frames are drawn over the
// window from one to the other against the clock.
#pragma once

#include <cstdint>

#include "script/exec_value.h"

class ZVStack;
struct ZVGfxContext;
struct ZVGfxImage;
struct ZVVisualEffectRecord;

// Takes the picture of the stack's current card as its window shows it, for the next effect
// to start from (it replaces any picture taken before). Nothing for a stack without a window.
void ZVStackEffectSnapshot(ZVStack *stack);
// Drops the picture taken.
void ZVStackEffectDropSnapshot();
// The picture taken of one stack is the other's (the other took over its window).
void ZVStackEffectGiveSnapshot(ZVStack *from, ZVStack *to);

// Plays and empties the effect queue on the stack over the card rectangle; the queue is dropped
// unplayed when the stack is not open or has no window. Without a picture taken the effect
// starts from what the window shows. True when the
// user aborted an effect.
bool ZVStackEffectRun(ZVStack *stack, const ZVRectangle &area);

// The picture the effect ends on over the device rectangle: black, gray or white, the stack's
// current card, or the card inverted (anything else is the card). False when none is made.
bool ZVStackEffectEndPicture(ZVStack *stack, const ZVVisualEffectRecord &effect, int32_t x, int32_t y, int32_t width,
                             int32_t height, ZVGfxImage *&r_image);

// The milliseconds an effect takes: "effectrate" divided by the speed's step, at least 1,
// doubled for dissolve.
uint32_t ZVVisualEffectDuration(uint32_t kind, uint32_t speed, uint32_t rate);

// One frame: the start and end pictures (both of the effect rectangle's size), the rectangle in
// the target's pixels and the time.
struct ZVEffectFrame
{
    ZVGfxImage *start;
    ZVGfxImage *end;
    const ZVVisualEffectRecord *effect;
    int32_t x, y, width, height;
    uint32_t elapsed, duration;
};
void ZVEffectDrawStart(ZVGfxContext *target, const ZVEffectFrame &frame);
// False when the effect's kind has no frames (the start picture stays until it ends).
bool ZVEffectDrawFrame(ZVGfxContext *target, const ZVEffectFrame &frame);
