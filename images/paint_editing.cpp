// Making an image editable and ending its editing, and the image-level selection commands. Each
// command that edits makes the image editable first; an image that references a file cannot be,
// and the command then does nothing.
#include "images/paint_editing.h"

#include "foundation/foundation.h"
#include "display/transfer_data.h"
#include "graphics/image_bitmap.h"
#include "images/image_content.h"
#include "images/image_control.h"
#include "images/image_decoder.h"
#include "images/image_transform.h"
#include "images/paint_surface.h"
#include "images/paint_tools.h"
#include "script/object_services.h"
#include "stacks/redraw.h"
#include "system/settings.h"

// Moves an image between its stored content and a paint surface that stands in for it while it is
// edited. ZVImageMakeEditable installs the surface, ZVImageEndPainting writes the pixels back and
// detaches it, and in between a non-null ZVImageGetPaintSurface is the sole mark of editing. The
// selection commands that change pixels pass through ZVImageMakeEditable first and then leave the
// work to the paint tools. ZVPaintState is shared by all images and remembers which one holds the
// selection and which was pressed.
bool ZVImageIsEditing(ZVImage *image) { return ZVImageGetPaintSurface(image) != nullptr; }

ZVImage *ZVImageGetSelectionImage() { return ZVPaintState.selection_image; }

ZVImage *ZVImageGetEditedImage()
{
    if (ZVImageIsEditing(ZVPaintState.selection_image))
        return ZVPaintState.selection_image;
    return ZVImageIsEditing(ZVPaintState.pressed_image) ? ZVPaintState.pressed_image : nullptr;
}

bool ZVImageCopySelection(ZVImage *image)
{
    ZVImagePaintSurface *surface = ZVImageGetPaintSurface(image);
    ZVDataRef data = nullptr;
    bool made = false;
    if (surface != nullptr)
    {
        // While editing, a surface that yields no bitmap leaves made false. The stored data is not
        // tried instead, since it would lack the strokes painted so far.
        ZVImageBitmap *bitmap = nullptr;
        if (ZVImagePaintGetSelectionBitmap(surface, bitmap))
        {
            made = ZVImageBitmapEncodePNG(bitmap, data);
            ZVImageBitmapFree(bitmap);
        }
    }
    else if (image != nullptr)
        made = ZVImageGetCompressedData(image, data);
    bool stored = made && data != nullptr && ZVClipboardData != nullptr;
    if (stored)
    {
        // EndStore stands left of the && so that it runs even after Store has failed; the other
        // way round, a failed Store would leave the store begun and not ended.
        ZVClipboardData->BeginStore();
        stored = ZVClipboardData->Store(kZVTransferTypeImage, reinterpret_cast<ZVValueRef>(data));
        stored = ZVClipboardData->EndStore() && stored;
    }
    ZVValueRelease(data);
    return stored;
}

bool ZVImageCutSelection(ZVImage *image)
{
    // The copy has to succeed before anything is cleared, or the pixels would be gone from both
    // places.
    if (!ZVImageCopySelection(image))
        return false;
    ZVImageClearSelection(image);
    return true;
}

bool ZVImagePasteFromClipboard(ZVImage *image)
{
    ZVTransferData *clipboard = ZVClipboardData;
    // Lock comes last in the test, so an early return never leaves the clipboard locked.
    if (image == nullptr || clipboard == nullptr || !clipboard->Lock())
        return false;
    ZVValueRef value = nullptr;
    // The type code is checked because the value is cast to data below. A value of another type
    // counts as not fetched but is still released.
    bool fetched = clipboard->Contains(kZVTransferTypeImage, true) && clipboard->Fetch(kZVTransferTypeImage, value) &&
                   ZVValueGetTypeCode(value) == kZVValueTypeCodeData;
    clipboard->Unlock();
    ZVImageFrame *frames = nullptr;
    uint32_t count = 0;
    ZVDataRef bytes = reinterpret_cast<ZVDataRef>(value);
    // fetched is tested first, which keeps the byte accessors away from a null value or one that
    // is not data.
    bool decoded = fetched && ZVImageDecodeBytes(ZVDataGetBytePointer(bytes), ZVDataGetByteCount(bytes), frames, count) &&
                   count != 0;
    // bytes is the same object as value, so the release has to wait until the decoding is over.
    ZVValueRelease(value);
    if (!decoded)
        return false;
    // Done only after a successful decode: a clipboard without a usable picture leaves the image
    // as it was, not turned into a paint surface.
    bool pasted = ZVImageMakeEditable(image);
    // Only the first frame is pasted, even from an animation; all the frames are freed afterwards.
    if (pasted)
        ZVImagePaintPaste(ZVImageGetPaintSurface(image), frames[0].bitmap);
    ZVImageFramesFree(frames, count);
    return pasted;
}

bool ZVImageMakeEditable(ZVImage *image)
{
    if (image == nullptr || (image->flags & kZVImageFlagHasFile) != 0 || image->filename != nullptr)
        return false;
    if (ZVImageIsEditing(image))
        return true;
    ZVImagePaintSurface *surface = nullptr;
    ZVImageBitmap *bitmap = nullptr;
    // An image with a picture starts from that picture. One without, or whose bitmap cannot be
    // locked, starts from a blank bitmap of its rectangle's size.
    if (image->rep != nullptr && ZVImageLockBitmap(image, bitmap, false, true))
    {
        bool made = ZVImagePaintSurfaceCreate(image, bitmap, surface);
        ZVImageUnlockBitmap(image, bitmap);
        if (!made)
            return false;
    }
    else
    {
        // A zero side becomes 1, so an image of 0 by 40 gets a bitmap of 1 by 40.
        uint32_t w = image->rect.width != 0 ? image->rect.width : 1, h = image->rect.height != 0 ? image->rect.height : 1;
        if (!ZVImageBitmapCreate(w, h, bitmap))
            return false;
        ZVImageBitmapClear(bitmap);
        bool made = ZVImagePaintSurfaceCreate(image, bitmap, surface);
        ZVImageBitmapFree(bitmap);
        if (!made)
            return false;
    }
    ZVImageSetRep(image, surface);
    // The image holds the surface from here on. The local reference is dropped, and the lines
    // below may still use surface only because of the image's own reference.
    ZVImageRepRelease(surface);
    // The surface was made from the picture as displayed, rotation included; an angle left in
    // place would turn it a second time.
    image->angle = 0;
    image->flags &= ~kZVImageFlagAngle;
    // The size comes from the surface's pixels, not from the image's rectangle, which may have a
    // zero side.
    surface->origin = {image->rect.x, image->rect.y, uint16_t(surface->surface->width),
                       uint16_t(surface->surface->height)};
    return true;
}

bool ZVImageStartPainting(ZVImage *image, uint16_t button)
{
    if (!ZVImageMakeEditable(image))
        return false;
    ZVImagePaintSurface *surface = ZVImageGetPaintSurface(image);
    // The press carries no position of its own, so the move has to come first to put the pointer
    // where the stroke begins.
    ZVImagePaintMouseMove(surface, image->mx, image->my);
    return ZVImagePaintMouseDown(surface, button);
}

// The selection is put down first: ending with pixels still floating would lose them.
void ZVImageEndPainting(ZVImage *image)
{
    ZVImagePaintSurface *surface = ZVImageGetPaintSurface(image);
    if (surface == nullptr)
        return;
    // The drag ends before the selection test, so a selection that the drag leaves behind is
    // committed too.
    if ((surface->state & kZVPaintDragging) != 0)
        ZVImagePaintEndDrag(surface);
    if (ZVImagePaintHasSelection(surface))
        ZVImagePaintCommitSelection(surface);
    if (ZVPaintState.selection_image == image)
        ZVPaintState.selection_image = nullptr;
    if (ZVPaintState.pressed_image == image)
        ZVPaintState.pressed_image = nullptr;
    ZVImageFrame *frame = nullptr;
    // Keeps the surface alive while ZVImageSetBitmap gives the image other content; the unlock and
    // the detaching below still use it.
    ZVImageRepRetain(surface);
    if (surface->LockBitmapFrame(0, 1.0f, frame))
    {
        ZVImageSetBitmap(image, frame->bitmap, false);
        surface->UnlockBitmapFrame(0, frame);
    }
    // Another holder may keep the surface longer than this function, and it must not point back to
    // an image it no longer belongs to.
    surface->image = nullptr;
    ZVImageRepRelease(surface);
    image->angle = 0;
    image->flags &= ~kZVImageFlagLegacyPalette;
}

void ZVImageFlushPainting(ZVImage *image)
{
    if (image != nullptr && image->opened != 0 && ZVImageIsEditing(image))
    {
        ZVImageEndPainting(image);
        image->state &= ~uint32_t(0x400000);
    }
}

void ZVImageFinishEditing(ZVImage *image)
{
    // Unlike ZVImageEndPainting, this leaves the surface attached, so the image goes on being
    // edited.
    ZVImagePaintSurface *surface = ZVImageGetPaintSurface(image);
    if (surface != nullptr && ZVImagePaintHasSelection(surface))
        ZVImagePaintCommitSelection(surface);
}

void ZVImageEndPaintDrag(ZVImage *image)
{
    ZVImagePaintSurface *surface = ZVImageGetPaintSurface(image);
    if (surface != nullptr && (surface->state & kZVPaintDragging) != 0)
        ZVImagePaintEndDrag(surface);
}

void ZVImageClearSelection(ZVImage *image)
{
    if (!ZVImageMakeEditable(image))
        return;
    ZVImagePaintClearSelection(ZVImageGetPaintSurface(image));
    ZVControlLayerRedrawAll(image);
}

void ZVImageSelectAll(ZVImage *image)
{
    if (ZVImageMakeEditable(image))
        ZVImagePaintSelectAll(ZVImageGetPaintSurface(image));
}

void ZVImageFlipSelection(ZVImage *image, bool horizontal)
{
    if (ZVImageMakeEditable(image))
        ZVImagePaintFlipSelection(ZVImageGetPaintSurface(image), horizontal);
}

void ZVImageRotateSelection(ZVImage *image, int32_t angle)
{
    // The range is tested first: 0, 360 or a negative angle returns without even making the image
    // editable.
    if (angle > 0 && angle < 360 && ZVImageMakeEditable(image))
        ZVImagePaintRotateSelection(ZVImageGetPaintSurface(image), angle);
}

void ZVImagePasteImage(ZVImage *image, ZVImage *source)
{
    if (source == nullptr || !ZVImageMakeEditable(image))
        return;
    ZVImageBitmap *bitmap = nullptr;
    // A source that cannot be locked leaves the image editable with nothing pasted.
    if (!ZVImageLockBitmap(source, bitmap, false, true))
        return;
    ZVImagePaintPaste(ZVImageGetPaintSurface(image), bitmap);
    ZVImageUnlockBitmap(source, bitmap);
}

bool ZVImagePaintAntsStep(ZVImage *image)
{
    ZVImagePaintSurface *surface = ZVImageGetPaintSurface(image);
    if (!ZVImagePaintHasSelection(surface))
        return false;
    // The phase runs from 0 to 7 and is shared with the magnifier's frame, whose timer leaves it
    // alone while a selection exists.
    ZVPaintState.marquee_phase = uint8_t((ZVPaintState.marquee_phase + 1) % 8);
    ZVImagePaintRedrawSurfaceRect(surface, ZVRectangleInset(surface->selection, -1));
    // Each step schedules the next one, so the animation stops by itself once the selection is
    // gone.
    ZVImagePaintScheduleAnts(image, ZVMoveSpeed);
    return true;
}
