// The magnified view of an image: the stack "Magnify" opened around a point of the image, its
// magnifier control showing the card under the magnified area with every pixel enlarged, paint
// input from it forwarded to the image's paint tools, and the animated frame the image draws
// around the area. One image is magnified at a time.
#pragma once

#include <cstdint>

#include "script/exec_value.h"

class ZVImage;
class ZVDrawingContext;

// The image's state bit while it is magnified.
constexpr uint32_t kZVImageStateMagnified = 0x4000;

struct ZVImageMagnification
{
    ZVImage *image = nullptr;
    ZVRectangle area = {0, 0, 0, 0}; // in the image's pixels, from its top left
    uint16_t magnification = 8;
};
extern ZVImageMagnification ZVImageMagnifier;

bool ZVImageIsMagnified(ZVImage *image);
// Opens "Magnify" around the point (relative to the image); nothing without that stack.
void ZVImageOpenMagnifier(ZVImage *image, int16_t x, int16_t y);
// Ends the magnification; the window closes when asked.
void ZVImageCloseMagnifier(ZVImage *image, bool close_window);
// An image that goes stops being magnified, without a redraw.
void ZVImageForgetMagnifier(ZVImage *image);
// The enlarged view for the dirty rectangle of the magnifier, whose top left is (left, top).
void ZVImageDrawMagnified(ZVImage *image, ZVDrawingContext *context, const ZVRectangle &dirty, int16_t left,
                          int16_t top);
// Redraws the part of the magnifier that shows the card rectangle.
void ZVImageMagnifierRedraw(ZVImage *image, const ZVRectangle &rect);
// The frame of nested bands around the area on the image, moving with the marquee phase.
void ZVImageDrawMagnifierFrame(ZVImage *image, ZVDrawingContext *context);
// The image's "internal2" timer step: the frame moves on, or the magnifier closes when the tool
// no longer paints.
void ZVImageMagnifierTimer(ZVImage *image);

bool ZVImageMagnifierMouseMove(ZVImage *image, int16_t x, int16_t y);
bool ZVImageMagnifierMouseDown(ZVImage *image, uint16_t button);
bool ZVImageMagnifierMouseUp(ZVImage *image, uint16_t button);
bool ZVImageMagnifierPolygonActive(ZVImage *image, uint16_t button);
bool ZVImageMagnifierDoubleClick(ZVImage *image, uint16_t button);
