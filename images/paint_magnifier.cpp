// The magnified view of an image. The magnifier renders the card under the magnified area into
// a picture of its own (so objects over the image show too) and repeats each pixel m times
// across and down, a strip per source row; its pointer maps back to card points as x / m plus
// the area's place on the card, and presses go to the paint tools as on the image itself.
#include "images/paint_magnifier.h"

#include <algorithm>
#include <vector>

#include "foundation/foundation.h"
#include "controls/magnifier/magnifier.h"
#include "display/display.h"
#include "graphics/drawing_context.h"
#include "graphics/image_bitmap.h"
#include "graphics/screen_context.h"
#include "images/image_control.h"
#include "images/paint_editing.h"
#include "images/paint_surface.h"
#include "images/paint_tools.h"
#include "objects/object_events.h"
#include "objects/stack_object_services.h"
#include "script/object_services.h"
#include "script/utilities.h"
#include "script/stack_host.h"
#include "script/display_host.h"
#include "stacks/card.h"
#include "stacks/control.h"
#include "stacks/redraw.h"
#include "stacks/stack.h"
#include "system/settings.h"

// Shows a part of one image enlarged in the stack named "Magnify" and passes the mouse there on to
// the paint tools. This variable is the state shared by all the functions: at most one image at a
// time, the area relative to that image, and the factor m. Opening sets it and sends the first
// timer message, the timer renews that message while a paint tool is chosen, and closing or
// forgetting clears the image. Drawing multiplies by m and mouse moves divide by it; a press takes
// its position from the move before it.
ZVImageMagnification ZVImageMagnifier;

namespace
{
constexpr uint32_t kStateButtonDown = 0x20;
// The frame's bands reach this far outside the area.
constexpr int16_t kFrameReach = 9;

ZVStack *StackOf(ZVImage *image) { return image != nullptr ? image->getstack() : nullptr; }

uint32_t ToolOf(ZVImage *image)
{
    // An image without a stack counts as having the browse tool, which makes the timer close the
    // magnifier.
    ZVStack *stack = StackOf(image);
    return stack != nullptr ? ZVTheStackHost.Get().GetCurrentTool(stack) : uint32_t(kZVToolBrowse);
}

// The area on the card.
ZVRectangle CardArea(ZVImage *image)
{
    // The area is kept relative to the image, so it follows when the image is moved on the card.
    return ZVRectangleOffset(ZVImageMagnifier.area, image->rect.x, image->rect.y);
}

void RedrawFrame(ZVImage *image)
{
    // The bands of the frame lie outside the area, so the rectangle is widened to take them in. An
    // image that is not open has nothing on screen to redraw.
    if (image->opened != 0)
        ZVControlLayerRedrawRect(image, ZVRectangleInset(CardArea(image), -kFrameReach));
}

// The area kept inside the part of the image its card shows, relative to the image.
ZVRectangle KeptInside(ZVImage *image, ZVRectangle area)
{
    ZVStack *stack = StackOf(image);
    // Without a stack the card is empty, and so is the visible part.
    ZVRectangle card = {0, 0, stack != nullptr ? stack->rect.width : uint16_t(0),
                        stack != nullptr ? stack->rect.height : uint16_t(0)};
    // An image at x = -10 shows nothing left of its own column 10, so visible.x becomes 10 and the
    // area cannot start before that.
    ZVRectangle visible = ZVRectangleOffset(ZVRectangleIntersect(image->rect, card), -image->rect.x, -image->rect.y);
    int32_t x = area.x, y = area.y;
    // With 100 visible columns from 0, an area 32 wide at 90 is pulled back to 68.
    if (x + area.width > visible.x + visible.width)
        x = visible.x + visible.width - area.width;
    if (y + area.height > visible.y + visible.height)
        y = visible.y + visible.height - area.height;
    // The left and top limits come last so that they win when the area is larger than the visible
    // part: 32 wide in 20 columns gives -12 above and 0 here.
    x = std::max<int32_t>(x, visible.x);
    y = std::max<int32_t>(y, visible.y);
    return {int16_t(x), int16_t(y), area.width, area.height};
}

} // namespace

bool ZVImageIsMagnified(ZVImage *image) { return image != nullptr && ZVImageMagnifier.image == image; }

void ZVImageOpenMagnifier(ZVImage *image, int16_t a, int16_t b)
{
    ZVStack *own = StackOf(image);
    ZVStack *stack =
        own != nullptr ? ZVTheStackHost.Get().FindStackByName(own, ZVNameLookupCString("Magnify")) : nullptr;
    // An image that lies in the magnifier's own stack is refused too, as the view would have to
    // show itself.
    if (stack == nullptr || stack == own)
        return;
    if (ZVImage *other = ZVImageMagnifier.image; other != nullptr && other != image)
    {
        // The former image gives up its mark and its frame while the area is still its own; after
        // the area is replaced below, the wrong place would be redrawn.
        other->state &= ~kZVImageStateMagnified;
        RedrawFrame(other);
    }
    ZVImageMagnifier.image = image;
    ZVMagnifiedImage = image;
    image->state |= kZVImageStateMagnified;
    uint32_t m = ZVImageMagnifier.magnification;
    uint32_t width = image->rect.width, height = image->rect.height;
    // The window may grow to the whole image enlarged, cut to what 16 bits hold: with m at 8, a
    // width of 10000 gives 65535, not 80000.
    stack->maxwidth = uint16_t(std::min<uint32_t>(m * width, 65535));
    stack->maxheight = uint16_t(std::min<uint32_t>(m * height, 65535));
    // At first no more than 32 image pixels show each way: with m at 8 that is 256 window pixels,
    // or 160 for an image 20 wide.
    stack->rect.width = uint16_t(std::min<uint32_t>(width, 32) * m);
    stack->rect.height = uint16_t(std::min<uint32_t>(height, 32) * m);
    uint16_t w = uint16_t(stack->rect.width / m), h = uint16_t(stack->rect.height / m);
    // Centres the area on the given point before it is moved inside: with a = 50 and w = 32 it
    // starts at 34.
    ZVImageMagnifier.area = KeptInside(image, {int16_t(a - w / 2), int16_t(b - h / 2), w, h});
    stack->openrect(own->rect, kZVStackModePalette);
    if (ZVMagnifierCurrent != nullptr)
        ZVControlLayerRedrawAll(ZVMagnifierCurrent);
    RedrawFrame(image);
    // The first message of the chain that ZVImageMagnifierTimer keeps going.
    ZVTheDisplayHost.Get().DelayMessage(image, ZVNameLookupCString("internal2"), ZVMoveSpeed);
}

void ZVImageCloseMagnifier(ZVImage *image, bool close_window)
{
    // Calls for an image that is not the magnified one do nothing, so callers need not test for
    // it.
    if (image == nullptr || ZVImageMagnifier.image != image)
        return;
    // The mark is cleared before the redraw so that the frame is not drawn again.
    image->state &= ~kZVImageStateMagnified;
    RedrawFrame(image);
    // The state is reset before the stack is closed below. Should closing lead back here, the
    // first test returns at once.
    ZVImageMagnifier.image = nullptr;
    ZVMagnifiedImage = nullptr;
    if (!close_window)
        return;
    ZVStack *own = StackOf(image);
    ZVStack *stack =
        own != nullptr ? ZVTheStackHost.Get().FindStackByName(own, ZVNameLookupCString("Magnify")) : nullptr;
    if (stack != nullptr && stack != own && stack->opened != 0)
        stack->close();
}

void ZVImageForgetMagnifier(ZVImage *image)
{
    if (image == nullptr || ZVImageMagnifier.image != image)
        return;
    // Unlike closing, this leaves the image's state bits, its frame on screen and the window
    // alone; only the global pointers are dropped.
    ZVImageMagnifier.image = nullptr;
    ZVMagnifiedImage = nullptr;
}

void ZVImageDrawMagnified(ZVImage *image, ZVDrawingContext *context, const ZVRectangle &dirty, int16_t left,
                          int16_t top)
{
    if (ZVMagnifierCurrent == nullptr)
        ZVImageCloseMagnifier(image, false);
    ZVStack *stack = StackOf(image);
    ZVRectangle area = CardArea(image);
    uint32_t m = ZVImageMagnifier.magnification;
    // A factor of 0 has to be turned away here, since the rows are found by dividing by it.
    if (stack == nullptr || area.width == 0 || area.height == 0 || m == 0)
        return;
    // The card under the area, as the window shows it.
    std::vector<uint32_t> card(size_t(area.width) * area.height);
    ZVGfxContext *gfx = nullptr;
    // The context draws straight into the vector, four bytes a pixel, so the vector has to outlive
    // it.
    if (!ZVGfxContextCreateWithPixels(area.width, area.height, uint32_t(area.width) * 4, card.data(), false, gfx))
        return;
    // Moves the area's corner on the card to the first pixel of the picture.
    ZVGfxContextTranslateCTM(gfx, float(-area.x), float(-area.y));
    {
        // The inner block ends the wrapper's life before the context it is built on is released.
        ZVGraphicsContext drawing(gfx);
        ZVCardRenderDirect(stack, &drawing, area);
    }
    ZVGfxContextRelease(gfx);
    ZVImageBitmap *strip = nullptr;
    // The strip holds one source row enlarged and is used again for the next, so the whole
    // enlarged picture is never in memory.
    if (!ZVImageBitmapCreate(area.width * m, m, strip))
        return;
    // Only rows that the dirty rectangle touches are drawn: with m at 8, y = 20 and height 10 give
    // rows 2 and 3. The columns are not limited.
    for (uint32_t row = uint32_t(std::max<int32_t>(dirty.y, 0)) / m;
         row < area.height && int64_t(row) * m < int64_t(dirty.y) + dirty.height; row++)
    {
        const uint32_t *source = card.data() + size_t(row) * area.width;
        for (uint32_t y = 0; y < m; y++)
        {
            uint32_t *out = ZVImageBitmapRow(strip, y);
            for (uint32_t x = 0; x < area.width; x++)
                for (uint32_t k = 0; k < m; k++)
                    *out++ = source[x] | 0xFF000000;
        }
        ZVGfxImage *picture = nullptr;
        // The picture shares the strip's pixels, so it must be drawn and released before the next
        // row overwrites them.
        if (!ZVGfxImageCreateWithRasterNoCopy(ZVImageBitmapToRaster(strip, true), picture))
            break;
        ZVImageDescriptor descriptor = {};
        descriptor.image = picture;
        descriptor.x_scale = descriptor.y_scale = 1.0f;
        context->DrawImage(descriptor, 0, 0, uint16_t(strip->width), uint16_t(m), left, int16_t(top + row * m));
        ZVGfxImageRelease(picture);
    }
    ZVImageBitmapFree(strip);
}

void ZVImageMagnifierRedraw(ZVImage *image, const ZVRectangle &rect)
{
    if (!ZVImageIsMagnified(image) || ZVMagnifierCurrent == nullptr)
        return;
    const ZVRectangle &area = ZVImageMagnifier.area;
    // Turns a card rectangle into one relative to the area; what falls outside the area is not
    // shown and needs no redraw.
    ZVRectangle r = ZVRectangleOffset(rect, -image->rect.x - area.x, -image->rect.y - area.y);
    r = ZVRectangleIntersect(r, {0, 0, area.width, area.height});
    if (r.width == 0 || r.height == 0)
        return;
    int32_t m = ZVImageMagnifier.magnification;
    // With m at 8, a rectangle at 5 and 2 wide becomes 40 and 16 wide, counted from the control's
    // left edge.
    ZVRectangle shown = {int16_t(r.x * m + ZVMagnifierCurrent->rect.x), int16_t(r.y * m + ZVMagnifierCurrent->rect.y),
                         uint16_t(r.width * m), uint16_t(r.height * m)};
    ZVControlLayerRedrawRect(ZVMagnifierCurrent, shown);
}

void ZVImageDrawMagnifierFrame(ZVImage *image, ZVDrawingContext *context)
{
    if (!ZVImageIsMagnified(image) || (image->state & kZVImageStateMagnified) == 0)
        return;
    uint16_t width;
    int16_t style, cap, join;
    context->GetLineStyle(width, style, cap, join);
    context->SetLineStyle(0, kZVLineStyleSolid, cap, join);
    // The first band lies just outside the area, so the frame covers none of the magnified pixels.
    ZVRectangle frame = ZVRectangleInset(CardArea(image), -1);
    for (int32_t n = 8; n >= 1; n--)
    {
        // Two black bands alternate with two white. Each step of the phase moves them one band
        // outwards, and since the pattern repeats every four, the wrap from 7 to 0 does not show.
        bool first = ((n + ZVPaintState.marquee_phase - 1) & 2) != 0;
        context->SetForeground(first ? context->GetBlack() : context->GetWhite());
        context->StrokeRect(frame, false);
        frame = ZVRectangleInset(frame, -1);
    }
    context->SetLineStyle(width, style, cap, join);
}

void ZVImageMagnifierTimer(ZVImage *image)
{
    // A message still pending after the magnifier has closed or gone to another image ends here
    // and is not renewed.
    if (!ZVImageIsMagnified(image))
        return;
    uint32_t tool = ToolOf(image);
    // Numbers 1 to 26 less the tools listed count as painting; choosing any other closes the
    // window at the next tick.
    bool paints = tool >= 1 && tool <= 26 && tool != kZVToolButton && tool != kZVToolField &&
                  tool != kZVToolGraphic && tool != kZVToolHelp && tool != kZVToolScrollbar &&
                  tool != kZVToolPlayer && tool != kZVToolBrowse;
    if (!paints)
    {
        ZVImageCloseMagnifier(image, true);
        return;
    }
    // While there is a selection, ZVImagePaintAntsStep advances the same phase; stepping it here
    // as well would make the ants run faster.
    if (!ZVImagePaintHasSelection(ZVImageGetPaintSurface(image)))
        ZVPaintState.marquee_phase = uint8_t((ZVPaintState.marquee_phase + 1) % 8);
    RedrawFrame(image);
    ZVTheDisplayHost.Get().DelayMessage(image, ZVNameLookupCString("internal2"), ZVMoveSpeed);
}

bool ZVImageMagnifierMouseMove(ZVImage *image, int16_t x, int16_t y)
{
    uint32_t m = ZVImageMagnifier.magnification;
    if (!ZVImageIsMagnified(image) || m == 0)
        return false;
    // With m at 8, a pointer at 43 falls on pixel 5 of the area; the area's and the image's
    // offsets then make it a card point.
    image->mx = int16_t(x / int32_t(m) + image->rect.x + ZVImageMagnifier.area.x);
    image->my = int16_t(y / int32_t(m) + image->rect.y + ZVImageMagnifier.area.y);
    // Without a surface the position is still kept in the image, where a later press finds it.
    if (ZVImagePaintSurface *surface = ZVImageGetPaintSurface(image))
        ZVImagePaintMouseMove(surface, image->mx, image->my);
    return true;
}

bool ZVImageMagnifierMouseDown(ZVImage *image, uint16_t button)
{
    if (!ZVImageIsMagnified(image))
        return false;
    uint32_t tool = ToolOf(image);
    int32_t m = ZVImageMagnifier.magnification;
    if (tool == kZVToolDropper)
    {
        ZVColor colour = {};
        // The reverse of the mapping in the move, giving the corner of the enlarged pixel: a
        // pointer at 43 was kept as pixel 5 and comes back as 40.
        int16_t x = int16_t((image->mx - image->rect.x - ZVImageMagnifier.area.x) * m);
        int16_t y = int16_t((image->my - image->rect.y - ZVImageMagnifier.area.y) * m);
        ZVStack *stack = ZVMagnifierCurrent != nullptr ? ZVMagnifierCurrent->getstack() : nullptr;
        if (stack != nullptr && ZVDisplayPickColorAtPoint(stack->window, x, y, colour))
        {
            // The pen colour holds a reference to its name, which must be released before the
            // assignment below overwrites it with null.
            if (ZVPenColor.name != nullptr)
                ZVValueRelease(ZVPenColor.name);
            ZVPenColor = {colour.red, colour.green, colour.blue, nullptr};
            ZVStack *own = StackOf(image);
            if (ZVCard *card = own != nullptr ? ZVTheStackHost.Get().GetCurrentCard(own) : nullptr)
                ZVControlSendWithNumbers(card, "colorChanged", INT32_MIN, INT32_MIN);
        }
        // The dropper's press ends here even when no colour could be picked, so it does not reach
        // the paint tools.
        return true;
    }
    if ((ZVDisplayQueryModifiers() & kZVModifierControl) != 0)
    {
        ZVImageCloseMagnifier(image, true);
        return false;
    }
    switch (tool)
    {
    case kZVToolBrush:
    case kZVToolBucket:
    case kZVToolCurve:
    case kZVToolEraser:
    case kZVToolPencil:
    case kZVToolPolygon:
    case kZVToolSelect:
    case kZVToolSpray:
        // The result is not tested: an image that refuses simply may have no surface, and the code
        // below looks for one again.
        ZVImageMakeEditable(image);
        break;
    default:
        break;
    }
    ZVImagePaintSurface *surface = ZVImageGetPaintSurface(image);
    // A surface just created has not seen the pointer yet, so the position has to reach it before
    // the press.
    if (surface != nullptr)
        ZVImagePaintMouseMove(surface, image->mx, image->my);
    if (ZVImagePaintMouseDown(surface, button))
        return true;
    // Reached only when the paint tools did not take the press; the release clears the bit again.
    image->state |= kStateButtonDown;
    if (button == 2)
        return false;
    ZVStack *stack = ZVMagnifierCurrent != nullptr ? ZVMagnifierCurrent->getstack() : nullptr;
    if (tool == kZVToolPolygon && stack != nullptr && ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->GrabPointer(stack->window);
    return true;
}

bool ZVImageMagnifierMouseUp(ZVImage *image, uint16_t button)
{
    if (!ZVImageIsMagnified(image))
        return false;
    // Cleared before the surface is looked at, so the bit goes even when the image is not being
    // edited.
    image->state &= ~kStateButtonDown;
    ZVImagePaintSurface *surface = ZVImageGetPaintSurface(image);
    return surface != nullptr && ZVImagePaintMouseRelease(surface, button);
}

bool ZVImageMagnifierPolygonActive(ZVImage *image, uint16_t button)
{
    ZVImagePaintSurface *surface = ZVImageGetPaintSurface(image);
    return ZVImageIsMagnified(image) && surface != nullptr && ZVImagePaintPolygonActive(surface, button);
}

bool ZVImageMagnifierDoubleClick(ZVImage *image, uint16_t button)
{
    ZVImagePaintSurface *surface = ZVImageGetPaintSurface(image);
    return ZVImageIsMagnified(image) && surface != nullptr && ZVImagePaintDoubleClick(surface, button);
}

// ---- The image as the magnifier's view ---------------------------------------------------------------

void ZVImage::DrawMagnified(ZVDrawingContext *context, const ZVRectangle &dirty, int16_t left, int16_t top)
{
    ZVImageDrawMagnified(this, context, dirty, left, top);
}

bool ZVImage::MagnifiedMouseMove(int16_t x, int16_t y) { return ZVImageMagnifierMouseMove(this, x, y); }
bool ZVImage::MagnifiedMouseDown(uint16_t button) { return ZVImageMagnifierMouseDown(this, button); }
bool ZVImage::MagnifiedMouseUp(uint16_t button, bool) { return ZVImageMagnifierMouseUp(this, button); }
// The second press of a double click only asks whether a polygon is being drawn; the action
// belongs to its release, in the next method.
bool ZVImage::MagnifiedDoubleDown(uint16_t button) { return ZVImageMagnifierPolygonActive(this, button); }
bool ZVImage::MagnifiedDoubleUp(uint16_t button) { return ZVImageMagnifierDoubleClick(this, button); }
// Passing false ends the magnified state without closing the stack from here.
void ZVImage::EndMagnified() { ZVImageCloseMagnifier(this, false); }
ZVStack *ZVImage::MagnifiedStack() { return getstack(); }
