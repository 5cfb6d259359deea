// The paint surface and its selection. Every bitmap the surface keeps (the surface, the floating
// selection, the undo and before-drag copies) is premultiplied, so lifting, moving, stamping,
// flipping and rotating work on the pixels as they are and a semi-transparent selection put back
// where it came from keeps its pixels: straight pixels only come in (pasting) and go out (locked
// frames, selection bitmaps), each converted once.
#include "images/paint_surface.h"

#include <algorithm>
#include <cstring>

#include "foundation/foundation.h"
#include "display/display.h"
#include "graphics/drawing_context.h"
#include "graphics/image_bitmap.h"
#include "graphics/pixel/span_combiners.h"
#include "images/image_control.h"
#include "images/image_decoder.h"
#include "images/image_transform.h"
#include "objects/selection.h"
#include "script/object_services.h"
#include "script/support.h"
#include "script/utilities.h"
#include "script/stack_host.h"
#include "script/display_host.h"
#include "stacks/control.h"
#include "images/paint_magnifier.h"
#include "stacks/redraw.h"
#include "stacks/stack.h"
#include "system/settings.h"

// Keeps an image's pixels in an editable form and carries a selection through its stages on top of
// them. A shown selection is at first just a rectangle over the surface; lifting or pasting makes
// it floating, with its pixels in a bitmap of their own that the overlay draws; committing stamps
// them back and drops the selection. Bits in the surface's state tell these stages apart, so the
// rectangle alone does not mean that something is selected. Selection rectangles count from the
// surface's top left, and the origin places the surface for redraws. This global is shared by all
// surfaces: it names the image with the selection, the saved tool and the marquee phase.
ZVImagePaintState ZVPaintState = {};

namespace
{
// A view of premultiplied pixels for the graphics layer, transparent or not.
ZVGfxRaster RasterOf(const ZVImageBitmap *bitmap)
{
    // The raster borrows the bitmap's pixels, so the bitmap must outlive whatever is made from it.
    return {kZVGfxRasterFormatPremultipliedARGB, bitmap->width, bitmap->height, bitmap->stride, bitmap->pixels};
}

// Takes the pointer by reference to null it, because a null member is how the rest of the code
// knows that a copy, a lock or floating pixels are absent.
void FreeBitmap(ZVImageBitmap *&x_bitmap)
{
    ZVImageBitmapFree(x_bitmap);
    x_bitmap = nullptr;
}

// A straight copy of premultiplied pixels.
bool StraightCopy(const ZVImageBitmap *bitmap, const ZVRectangle &rect, ZVImageBitmap *&r_copy)
{
    if (!ZVImageBitmapCopyOut(bitmap, rect, r_copy))
        return false;
    // Done on the copy rather than taken from the source, since a part cut from a transparent
    // surface may itself be opaque.
    ZVImageBitmapCheckTransparency(r_copy);
    ZVImageBitmapUnpremultiply(r_copy);
    return true;
}

// Sizes are narrowed to 16 bits here, so a bitmap side above 65535 would not survive the
// conversion.
ZVRectangle WholeOf(const ZVImageBitmap *bitmap) { return {0, 0, uint16_t(bitmap->width), uint16_t(bitmap->height)}; }

// The selection clipped to the surface; selections are kept inside, but the surface may shrink.
ZVRectangle SelectedArea(ZVImagePaintSurface *surface)
{
    // The result can be empty, and callers test its width and height before touching pixels.
    return ZVRectangleIntersect(surface->selection, WholeOf(surface->surface));
}

// Null for no image as well as for an image without an owner, so callers need one test to cover
// both.
ZVStack *StackOf(ZVImage *image) { return image != nullptr && image->owner != nullptr ? image->getstack() : nullptr; }

// Asks the stack for its tool and falls back to the global one when the image is not in a stack.
uint32_t CurrentTool(ZVImage *image)
{
    ZVStack *stack = StackOf(image);
    return stack != nullptr ? ZVTheStackHost.Get().GetCurrentTool(stack) : ZVTool;
}

// Select all and paste work with the select tool; the tool in use comes back afterwards.
void ForceSelectTool(ZVImage *image)
{
    // Returning early also keeps an earlier saved_tool from being overwritten with the select tool
    // itself.
    if (CurrentTool(image) == kZVToolSelect)
        return;
    ZVPaintState.saved_tool = ZVTool;
    ZVTool = kZVToolSelect;
    if (ZVStack *stack = StackOf(image))
        ZVTheStackHost.Get().UpdateCursor(stack, true);
}

// Redraws the whole area of the surface; ZVImagePaintRedrawSurfaceRect handles a part of it.
void RedrawOrigin(ZVImagePaintSurface *surface)
{
    if (surface->image != nullptr)
        ZVControlLayerRedrawRect(surface->image, surface->origin);
}
} // namespace

// ---- The representation ----

ZVImagePaintSurface::~ZVImagePaintSurface()
{
    FreeBitmap(surface);
    FreeBitmap(floating);
    FreeBitmap(undo_copy);
    FreeBitmap(before_drag);
    FreeBitmap(locked);
    ZVMemoryDeallocate(mask.pixels);
    ZVMemoryDeallocate(m_locked_frame);
}

// Hands out a straight copy of the surface, so later painting does not show in a frame already
// locked. There is one frame, index 0, and one lock at a time: while "locked" is set a further
// lock fails.
bool ZVImagePaintSurface::LockBitmapFrame(uint32_t index, float, ZVImageFrame *&r_frame)
{
    if (index != 0 || locked != nullptr || surface == nullptr)
        return false;
    // The frame record is allocated on the first lock and reused by later ones until the
    // destructor frees it.
    if (m_locked_frame == nullptr && !ZVMemoryNew(m_locked_frame))
        return false;
    if (!StraightCopy(surface, WholeOf(surface), locked))
        return false;
    // Taken after the steps that can fail, so a failed lock leaves no reference to give back. It
    // keeps the surface alive until UnlockBitmapFrame.
    ZVImageRepRetain(this);
    *m_locked_frame = {locked, 0, 1.0f, 1.0f};
    r_frame = m_locked_frame;
    return true;
}

void ZVImagePaintSurface::UnlockBitmapFrame(uint32_t, ZVImageFrame *frame)
{
    // A frame that is not the one handed out, or a second unlock, is ignored; otherwise the
    // reference would be released twice.
    if (frame == nullptr || frame != m_locked_frame || locked == nullptr)
        return;
    FreeBitmap(locked);
    // Comes last because it may give up the final reference, after which no member may be touched.
    ZVImageRepRelease(this);
}

// Unlike LockBitmapFrame this makes no copy: the image reads the surface's own premultiplied
// pixels. The surface bitmap therefore has to stay in place until the frame is unlocked, and
// painting in between changes what the frame refers to.
bool ZVImagePaintSurface::LockDrawableFrame(uint32_t index, float, ZVImageDrawableFrame &r_frame)
{
    ZVGfxImage *made = nullptr;
    if (index != 0 || surface == nullptr || !ZVGfxImageCreateWithRasterNoCopy(RasterOf(surface), made))
        return false;
    ZVImageRepRetain(this);
    r_frame = {made, 0, 1.0f, 1.0f};
    return true;
}

void ZVImagePaintSurface::UnlockDrawableFrame(uint32_t, ZVImageDrawableFrame &frame)
{
    // The image goes before the reference to the surface, since it still points at the surface's
    // pixels.
    ZVGfxImageRelease(frame.image);
    frame.image = nullptr;
    ZVImageRepRelease(this);
}

bool ZVImagePaintSurface::GetGeometry(uint32_t &r_width, uint32_t &r_height)
{
    if (surface == nullptr)
        return false;
    r_width = surface->width;
    r_height = surface->height;
    return true;
}

ZVImagePaintSurface *ZVImageGetPaintSurface(ZVImage *image)
{
    // The kind is checked before the cast because an image can hold other representations; those,
    // and a null image, give null.
    return image != nullptr && image->rep != nullptr && image->rep->GetKind() == kZVImageRepKindPaintSurface
               ? static_cast<ZVImagePaintSurface *>(image->rep)
               : nullptr;
}

// Builds a surface from a straight bitmap, which is duplicated and stays the caller's. The origin
// takes its position from the image's rectangle but its size from the bitmap, so the two may
// differ for a scaled image. r_surface is written on success only.
bool ZVImagePaintSurfaceCreate(ZVImage *image, const ZVImageBitmap *bitmap, ZVImagePaintSurface *&r_surface)
{
    ZVImagePaintSurface *made = new ZVImagePaintSurface();
    if (!ZVImageBitmapDuplicate(bitmap, made->surface))
    {
        delete made;
        return false;
    }
    ZVImageBitmapCheckTransparency(made->surface);
    ZVImageBitmapPremultiply(made->surface);
    made->image = image;
    made->origin = {image->rect.x, image->rect.y, uint16_t(bitmap->width), uint16_t(bitmap->height)};
    r_surface = made;
    return true;
}

// ---- Selection ----

bool ZVImagePaintHasSelection(ZVImagePaintSurface *surface)
{
    return surface != nullptr && (surface->state & kZVPaintSelectionShown) != 0;
}

void ZVImagePaintSetOrigin(ZVImagePaintSurface *surface, const ZVRectangle &rect) { surface->origin = rect; }

void ZVImagePaintRedrawSurfaceRect(ZVImagePaintSurface *surface, const ZVRectangle &rect)
{
    if (surface->image != nullptr && rect.width != 0 && rect.height != 0)
    {
        // The rectangle comes in surface pixels: with the origin at (100, 50), one at (5, 5) is
        // redrawn at (105, 55). The magnifier gets the same placed rectangle, as it shows the same
        // pixels.
        ZVRectangle placed = ZVRectangleOffset(rect, surface->origin.x, surface->origin.y);
        ZVControlLayerRedrawRect(surface->image, placed);
        ZVImageMagnifierRedraw(surface->image, placed);
    }
}

void ZVImagePaintScheduleAnts(ZVImage *image, uint16_t milliseconds)
{
    // Sends the image a delayed "internal" message, distinct from the "internal2" step that moves
    // the magnifier's frame.
    ZVTheDisplayHost.Get().DelayMessage(image, ZVNameLookupCString("internal"), milliseconds);
}

// Makes the present surface the state that undo returns to. The undo list gets a record holding
// just its kind; the pixels themselves stay in undo_copy. If duplicating fails, undo_copy is null
// and ZVImagePaintUndo does nothing.
void ZVImagePaintRenewUndo(ZVImagePaintSurface *surface)
{
    ZVUndolistClear();
    ZVUndoData *data = nullptr;
    if (surface->image == nullptr || !ZVMemoryNew(data))
        return;
    data->kind = kZVUndoPaint;
    if (!ZVUndolistPush(surface->image, data))
        return;
    FreeBitmap(surface->undo_copy);
    if (!ZVImageBitmapDuplicate(surface->surface, surface->undo_copy))
        surface->undo_copy = nullptr;
}

void ZVImagePaintSelectAll(ZVImagePaintSurface *surface)
{
    ForceSelectTool(surface->image);
    // An earlier floating selection must be stamped first, or its pixels would be missing from the
    // surface and from the undo copy made below.
    if (ZVImagePaintHasSelection(surface))
        ZVImagePaintCommitSelection(surface);
    surface->state |= kZVPaintSelectionShown | kZVPaintChanged;
    surface->selection = WholeOf(surface->surface);
    ZVImagePaintScheduleAnts(surface->image, ZVRepeatRate);
    ZVPaintState.selection_image = surface->image;
    ZVPaintState.pressed_image = surface->image;
    ZVImagePaintRenewUndo(surface);
    RedrawOrigin(surface);
}

void ZVImagePaintPaste(ZVImagePaintSurface *surface, const ZVImageBitmap *bitmap)
{
    ZVImageBitmap *copy = nullptr;
    // 32767 is the largest value of int16_t, the type in which the centring below computes.
    if (bitmap == nullptr || bitmap->width > 32767 || bitmap->height > 32767 ||
        !ZVImageBitmapDuplicate(bitmap, copy))
        return;
    ZVImageBitmapCheckTransparency(copy);
    ZVImageBitmapPremultiply(copy);
    ForceSelectTool(surface->image);
    ZVRectangle within = WholeOf(surface->surface);
    // The new pixels are centred on the old selection if there is one, else on the surface. The
    // rectangle is read before the commit, which ends that selection.
    if (ZVImagePaintHasSelection(surface))
    {
        within = surface->selection;
        ZVImagePaintCommitSelection(surface);
    }
    surface->state |= kZVPaintSelectionShown | kZVPaintFloating;
    // The subtraction is unsigned, and the cast to int16_t brings back the sign. A copy 300 wide
    // over an area 100 wide at x 0 gives -200, halved to -100, so it overhangs by 100 on both
    // sides. Stamping clips the overhang later.
    surface->selection = {int16_t(within.x + int16_t(within.width - copy->width) / 2),
                          int16_t(within.y + int16_t(within.height - copy->height) / 2), uint16_t(copy->width),
                          uint16_t(copy->height)};
    FreeBitmap(surface->floating);
    surface->floating = copy;
    ZVPaintState.selection_image = surface->image;
    RedrawOrigin(surface);
}

// Moves the selected pixels from the surface into the floating bitmap, or copies them when erase
// is false. Nothing happens if they float already or the selection lies outside the surface.
void ZVImagePaintLiftSelection(ZVImagePaintSurface *surface, bool erase)
{
    ZVRectangle area = SelectedArea(surface);
    if ((surface->state & kZVPaintFloating) != 0 || area.width == 0 || area.height == 0)
        return;
    // Copied before anything is erased, so a failed copy leaves the surface and the selection as
    // they were.
    if (!ZVImageBitmapCopyOut(surface->surface, area, surface->floating))
    {
        surface->floating = nullptr;
        return;
    }
    // The rectangle shrinks to what was really lifted, to match the floating bitmap: x -10 with
    // width 50 becomes x 0 with width 40.
    surface->selection = area;
    if (erase)
        ZVImageBitmapClearRect(surface->surface, area);
    surface->state |= kZVPaintFloating;
}

void ZVImagePaintBeginMove(ZVImagePaintSurface *surface)
{
    surface->state |= kZVPaintMoving;
    // With this modifier held, a move leaves a copy behind: a fresh selection is lifted without
    // erasing, and one that already floats is stamped where it lies before it moves on.
    bool command = (ZVDisplayQueryModifiers() & 2) != 0;
    if ((surface->state & kZVPaintFloating) == 0)
        ZVImagePaintLiftSelection(surface, !command);
    else if (command)
        ZVImagePaintStampSelection(surface);
}

// The floating pixels go onto the surface as they are: both are premultiplied.
void ZVImagePaintStampSelection(ZVImagePaintSurface *surface)
{
    ZVImageBitmap *floating = surface->floating;
    if (floating == nullptr)
        return;
    ZVImageBitmap *target = surface->surface;
    int32_t sx = 0, sy = 0, dx = surface->selection.x, dy = surface->selection.y;
    // The selection and the floating bitmap can differ in size, because a rotation may leave the
    // bitmap larger than the rectangle. The smaller size counts, measured from the bitmap's top
    // left.
    int32_t w = std::min<int32_t>(surface->selection.width, int32_t(floating->width));
    int32_t h = std::min<int32_t>(surface->selection.height, int32_t(floating->height));
    // What hangs over the left or top edge is skipped in the source as well. A selection at x -5,
    // 20 wide, starts at source column 5 and puts 15 columns at x 0.
    if (dx < 0)
        sx = -dx, w += dx, dx = 0;
    if (dy < 0)
        sy = -dy, h += dy, dy = 0;
    w = std::min<int32_t>(w, int32_t(target->width) - dx);
    h = std::min<int32_t>(h, int32_t(target->height) - dy);
    // A selection wholly off the surface gives zero or less here: x -30 with width 20 leaves -10.
    // The test must precede the casts to unsigned, which would turn that into a huge count.
    if (w > 0 && h > 0)
        ZVSurfaceCombineSourceOver(ZVImageBitmapRow(target, uint32_t(dy)) + dx, int32_t(target->stride),
                                   ZVImageBitmapRow(floating, uint32_t(sy)) + sx, int32_t(floating->stride),
                                   uint32_t(w), uint32_t(h), 255);
    ZVImageBitmapCheckTransparency(target);
    // The floating bitmap is kept, which lets a move stamp repeatedly; ZVImagePaintCommitSelection
    // frees it afterwards.
    surface->state |= kZVPaintChanged;
}

// Makes the selected pixels transparent but leaves the selection shown. When it floats, its own
// bitmap is cleared and the surface beneath stays untouched. Redrawing is left to the caller.
void ZVImagePaintClearSelection(ZVImagePaintSurface *surface)
{
    if ((surface->state & kZVPaintFloating) != 0 && surface->floating != nullptr)
        ZVImageBitmapClear(surface->floating);
    else
    {
        ZVRectangle area = SelectedArea(surface);
        if (area.width != 0 && area.height != 0)
            ZVImageBitmapClearRect(surface->surface, area);
    }
    surface->state |= kZVPaintChanged;
}

void ZVImagePaintFlipSelection(ZVImagePaintSurface *surface, bool horizontal)
{
    bool floating = (surface->state & kZVPaintFloating) != 0 && surface->floating != nullptr;
    ZVRectangle area = floating ? WholeOf(surface->floating) : SelectedArea(surface);
    if (area.width == 0 || area.height == 0)
        return;
    ZVImageBitmap *source = nullptr, *flipped = nullptr;
    // The flip runs on copies and is written back once both have succeeded, so running out of
    // memory leaves the pixels unchanged.
    if (!ZVImageBitmapCopyOut(floating ? surface->floating : surface->surface, area, source))
        return;
    bool made = horizontal ? ZVImageBitmapCopyMirrored(source, flipped) : ZVImageBitmapCopyFlipped(source, flipped);
    ZVImageBitmapFree(source);
    if (!made)
        return;
    if (floating)
        ZVImageBitmapCopyRect(flipped, surface->floating, 0, 0, 0, 0, area.width, area.height);
    else
        ZVImageBitmapCopyRect(flipped, surface->surface, 0, 0, area.x, area.y, area.width, area.height);
    ZVImageBitmapFree(flipped);
    surface->state |= kZVPaintChanged;
    RedrawOrigin(surface);
}

// The source is premultiplied already, so it is turned as it is and the result stays so.
void ZVImagePaintRotateSelection(ZVImagePaintSurface *surface, int32_t angle)
{
    ZVImage *image = surface->image;
    bool shown = ZVImagePaintHasSelection(surface);
    // Gives the centring below a rectangle to work from; the shown bit stays off, so this does not
    // become a selection.
    if (!shown)
        surface->selection = WholeOf(surface->surface);
    else if ((surface->state & kZVPaintFloating) == 0)
        ZVImagePaintLiftSelection(surface, true);
    bool floating = (surface->state & kZVPaintFloating) != 0 && surface->floating != nullptr;
    // The lift yields nothing for an empty area or a failed copy, and turning the whole surface
    // instead would not be what was selected.
    if (shown && !floating)
        return;
    ZVImageBitmap *source = nullptr;
    if (!ZVImageBitmapDuplicate(floating ? surface->floating : surface->surface, source))
        return;
    // The source is a duplicate, so the old pixels can go now; otherwise they would remain around
    // the turned ones.
    if (floating)
        ZVImageBitmapClear(surface->floating);
    else
        ZVImageBitmapClear(surface->surface);
    bool filtered = image != nullptr && image->resize_quality != kZVImageResizeNormal;
    ZVImageBitmap *turned = nullptr;
    bool made = ZVImageBitmapRotate(source, angle, filtered, 0, turned);
    ZVImageBitmapFree(source);
    if (!made)
        return;
    // ZVImagePaintAlphaBounds relies on has_transparency and returns the whole bitmap without it,
    // so the flag has to be settled first.
    ZVImageBitmapCheckTransparency(turned);
    ZVRectangle bounds = ZVImagePaintAlphaBounds(turned, 0);
    if (bounds.width == 0 || bounds.height == 0)
    {
        ZVImageBitmapFree(turned);
        return;
    }
    int32_t offset_x = 0, offset_y = 0;
    bool lockloc = image != nullptr && (image->flags & kZVObjectFlagLockLocation) != 0;
    ZVImageBitmap *target = surface->surface;
    bool renew = false;
    if (lockloc || floating)
    {
        int32_t sw = int32_t(target->width), sh = int32_t(target->height);
        int32_t w = std::min<int32_t>(sw, bounds.width), h = std::min<int32_t>(sh, bounds.height);
        // Keeps the centre, then pushes the result inside the surface. On a 100 by 100 surface, a
        // selection of 80 by 20 at (10, 70) turned to 20 by 80 is centred at (40, 40); y is then
        // limited to 100 - 80 = 20.
        int32_t x = surface->selection.x + (int32_t(surface->selection.width) - w) / 2;
        int32_t y = surface->selection.y + (int32_t(surface->selection.height) - h) / 2;
        x = std::max<int32_t>(0, std::min<int32_t>(x, sw - w));
        y = std::max<int32_t>(0, std::min<int32_t>(y, sh - h));
        // Centres the crop when the turned pixels exceed the surface: 140 columns on a surface 100
        // wide give an offset of 20, losing 20 on either side.
        offset_x = (bounds.width - w) / 2;
        offset_y = (bounds.height - h) / 2;
        surface->selection = {int16_t(x), int16_t(y), uint16_t(w), uint16_t(h)};
    }
    else
    {
        // The origin moves by half the change in size to hold the centre still. A surface of 100
        // by 40 turned to 40 by 100 moves 30 right and 30 up.
        surface->origin.x = int16_t(surface->origin.x + (int32_t(target->width) - bounds.width) / 2);
        surface->origin.y = int16_t(surface->origin.y + (int32_t(target->height) - bounds.height) / 2);
        surface->origin.width = bounds.width;
        surface->origin.height = bounds.height;
        if (bounds.width != target->width || bounds.height != target->height)
        {
            ZVImageBitmap *resized = nullptr;
            if (!ZVImageBitmapCreate(bounds.width, bounds.height, resized))
            {
                ZVImageBitmapFree(turned);
                return;
            }
            ZVImageBitmapClear(resized);
            ZVImageBitmapFree(surface->surface);
            surface->surface = resized;
            // The undo copy has the old size and would no longer match the origin if swapped in. A
            // new one is made further down, once the turned pixels are in place.
            FreeBitmap(surface->undo_copy);
            renew = true;
        }
        surface->selection = {0, 0, bounds.width, bounds.height};
    }
    // An 80 by 20 bitmap cannot hold a selection now 20 by 80, so it is replaced. One that is
    // large enough in both directions is kept, with a transparent margin.
    if (floating && (surface->floating->width < surface->selection.width ||
                     surface->floating->height < surface->selection.height))
    {
        ZVImageBitmap *larger = nullptr;
        if (!ZVImageBitmapCreate(surface->selection.width, surface->selection.height, larger))
        {
            ZVImageBitmapFree(turned);
            return;
        }
        ZVImageBitmapClear(larger);
        ZVImageBitmapFree(surface->floating);
        surface->floating = larger;
    }
    // Both copies read from the trimmed bounds plus the crop offset. The floating bitmap is filled
    // from its own top left, while the surface is filled at the selection's position.
    if (floating)
        ZVImageBitmapCopyRect(turned, surface->floating, bounds.x + offset_x, bounds.y + offset_y, 0, 0,
                              surface->selection.width, surface->selection.height);
    else
        ZVImageBitmapCopyRect(turned, surface->surface, bounds.x + offset_x, bounds.y + offset_y,
                              surface->selection.x, surface->selection.y, surface->selection.width,
                              surface->selection.height);
    ZVImageBitmapFree(turned);
    ZVImageBitmapCheckTransparency(surface->surface);
    surface->state |= kZVPaintChanged;
    if (renew)
        ZVImagePaintRenewUndo(surface);
    if (image != nullptr)
    {
        ZVRectangle old = image->rect;
        if (old.x != surface->origin.x || old.y != surface->origin.y || old.width != surface->origin.width ||
            old.height != surface->origin.height)
            ZVControlLayerSetRect(image, surface->origin, false);
        RedrawOrigin(surface);
    }
}

// Gives a new straight bitmap, taken from the floating pixels if there are any, else from the
// selected area. With no selection, or one that lies outside the surface, the whole surface is
// copied.
bool ZVImagePaintGetSelectionBitmap(ZVImagePaintSurface *surface, ZVImageBitmap *&r_bitmap)
{
    if (ZVImagePaintHasSelection(surface) && (surface->state & kZVPaintFloating) != 0 && surface->floating != nullptr)
        return StraightCopy(surface->floating, WholeOf(surface->floating), r_bitmap);
    ZVRectangle area = ZVImagePaintHasSelection(surface) ? SelectedArea(surface) : WholeOf(surface->surface);
    if (area.width == 0 || area.height == 0)
        area = WholeOf(surface->surface);
    return StraightCopy(surface->surface, area, r_bitmap);
}

// Ends the selection, putting floating pixels onto the surface first. The state bits are cleared
// but the rectangle is kept, as the redraw below still needs it.
void ZVImagePaintCommitSelection(ZVImagePaintSurface *surface)
{
    if ((surface->state & kZVPaintFloating) != 0)
    {
        ZVImagePaintStampSelection(surface);
        FreeBitmap(surface->floating);
    }
    surface->state &= ~(kZVPaintSelectionShown | kZVPaintFloating | kZVPaintMoving);
    // Another image may hold the current selection by now, so the global is cleared only if it
    // names this one.
    if (ZVPaintState.selection_image == surface->image)
        ZVPaintState.selection_image = nullptr;
    // The frame of the marching ants lies one pixel round the selection.
    ZVImagePaintRedrawSurfaceRect(surface, ZVRectangleInset(surface->selection, -1));
    ZVPaintState.saved_tool = 0;
}

// The undo copy keeps the state just undone, so a second undo redoes.
void ZVImagePaintUndo(ZVImagePaintSurface *surface)
{
    // Refused in the middle of a drag, and without effect when no undo copy could be made.
    if ((surface->state & kZVPaintDragging) != 0 || surface->undo_copy == nullptr)
        return;
    std::swap(surface->surface, surface->undo_copy);
    RedrawOrigin(surface);
}

void ZVImagePaintFreeUndo(ZVImagePaintSurface *surface) { FreeBitmap(surface->undo_copy); }

// Finds the smallest rectangle holding every pixel whose alpha is greater than the threshold, so 0
// counts all but fully transparent ones. Each edge moves inwards until it meets such a pixel. With
// pixels at (2, 3) and (5, 7) the result is {2, 3, 4, 5}. An opaque bitmap returns its full size
// at once, whatever the threshold.
ZVRectangle ZVImagePaintAlphaBounds(const ZVImageBitmap *bitmap, uint8_t threshold)
{
    ZVRectangle whole = WholeOf(bitmap);
    if (!bitmap->has_transparency)
        return whole;
    auto above = [&](uint32_t x, uint32_t y) { return ZVPixelGetAlpha(ZVImageBitmapGetPixel(bitmap, x, y)) > threshold; };
    uint32_t top = 0, bottom = bitmap->height, left = 0, right = bitmap->width;
    auto row_has = [&](uint32_t y) {
        for (uint32_t x = left; x < right; x++)
            if (above(x, y))
                return true;
        return false;
    };
    // Looks just at the rows between top and bottom, which the row scans have narrowed by the time
    // it is called.
    auto column_has = [&](uint32_t x) {
        for (uint32_t y = top; y < bottom; y++)
            if (above(x, y))
                return true;
        return false;
    };
    while (top < bottom && !row_has(top))
        top++;
    // No row had a pixel above the threshold, so the result is empty; callers must check for that.
    if (top == bottom)
        return {0, 0, 0, 0};
    while (bottom > top && !row_has(bottom - 1))
        bottom--;
    while (left < right && !column_has(left))
        left++;
    while (right > left && !column_has(right - 1))
        right--;
    return {int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
}

void ZVImagePaintDrawOverlay(ZVImagePaintSurface *surface, ZVDrawingContext *context)
{
    if (!ZVImagePaintHasSelection(surface))
        return;
    ZVRectangle placed = ZVRectangleOffset(surface->selection, surface->origin.x, surface->origin.y);
    // Floating pixels are not part of the surface, so without this step they would not be seen
    // until committed.
    if ((surface->state & kZVPaintFloating) != 0 && surface->floating != nullptr)
    {
        ZVGfxImage *floating = nullptr;
        if (ZVGfxImageCreateWithRasterNoCopy(RasterOf(surface->floating), floating))
        {
            ZVImageDescriptor descriptor;
            memset(&descriptor, 0, sizeof descriptor);
            descriptor.image = floating;
            descriptor.x_scale = descriptor.y_scale = 1.0f;
            context->DrawImage(descriptor, 0, 0, surface->selection.width, surface->selection.height, placed.x,
                               placed.y);
            ZVGfxImageRelease(floating);
        }
    }
    // Hides the outline alone; the floating pixels above are drawn regardless.
    if (ZVSelectionHandlesHidden)
        return;
    uint16_t width;
    // The context's line style is read here and set again at the end, so later drawing does not
    // inherit the dashes.
    int16_t style, cap, join;
    context->GetLineStyle(width, style, cap, join);
    static const uint8_t kDashes[] = {4, 4};
    // A solid white outline goes down first and black dashes over it, which keeps the frame
    // visible on dark and light pixels alike.
    context->SetForeground(context->GetWhite());
    context->SetLineStyle(0, kZVLineStyleSolid, cap, join);
    context->StrokeRect(placed, false);
    context->SetForeground(context->GetBlack());
    // The dashes are 4 on and 4 off, and the phase shifts where they begin. Redrawing with a
    // changed phase makes the ants march.
    context->SetDashes(ZVPaintState.marquee_phase, kDashes, 2);
    context->SetLineStyle(0, kZVLineStyleDashed, cap, join);
    context->StrokeRect(placed, false);
    context->SetLineStyle(width, style, cap, join);
}
