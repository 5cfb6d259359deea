// The Graphics module's commands: flip, rotate and crop of images and of the paint selection,
// and the reset of the paint settings, and the image cache's global properties. An image that refers to a file turns only as a whole
// (its flip is part of how it is drawn); an image holding its own pixels has them replaced.
// The type tests of colours, points and rectangles and "is within" are the script core's.
// The selection forms act on the image that holds the paint selection, when there is one.

#include <algorithm>
#include <cstring>

#include "modules/graphics_module.h"

#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/system.h"
#include "system/system_interface.h"
#include "graphics/image_bitmap.h"
#include "images/image_content.h"
#include "images/image_control.h"
#include "images/image_rep.h"
#include "images/image_transform.h"
#include "images/paint_editing.h"
#include "script/exec_context.h"
#include "script/object_services.h"

namespace
{

enum : int32_t
{
    kErrorCropFile = 136,
    kErrorFlipFile = 211,
    kErrorRotateFile = 514,
};

ZVImage *ImageOf(ZVObject *object)
{
    return object != nullptr && object->gettype() == kZVObjectTypeImage ? static_cast<ZVImage *>(object) : nullptr;
}

bool RefersToFile(ZVImage *image) { return (image->flags & kZVImageFlagHasFile) != 0; }

// Replaces the image's pixels by the bitmap made from them; false when memory ran out.
template <typename Make> bool ReplacePixels(ZVImage *image, bool resize, Make make)
{
    ZVImageBitmap *bitmap = nullptr;
    if (!ZVImageCopyBitmap(image, false, bitmap))
        return false;
    ZVImageBitmap *made = make(bitmap);
    bool set = made != nullptr && ZVImageSetBitmap(image, made, resize);
    if (made != bitmap)
        ZVImageBitmapFree(made);
    ZVImageBitmapFree(bitmap);
    return set;
}

void FailWithMemory(ZVExecContext &ctxt) { ZVExecContextLegacyThrow(ctxt, 1); }

} // namespace

const ZVExecMethodInfo kZVGraphicsResetPaintMethod = {"Graphics.ResetPaint", 0};
const ZVExecMethodInfo kZVGraphicsFlipImageMethod = {"Graphics.FlipImage", 2};
const ZVExecMethodInfo kZVGraphicsFlipSelectionMethod = {"Graphics.FlipSelection", 1};
const ZVExecMethodInfo kZVGraphicsRotateImageMethod = {"Graphics.RotateImage", 2};
const ZVExecMethodInfo kZVGraphicsRotateSelectionMethod = {"Graphics.RotateSelection", 1};
const ZVExecMethodInfo kZVGraphicsCropImageMethod = {"Graphics.CropImage", 2};

// The selection forms act on the image holding the paint selection.
void ZVGraphicsExecFlipSelection(ZVExecContext &, bool horizontal)
{
    if (ZVImage *image = ZVImageGetSelectionImage())
        ZVImageFlipSelection(image, horizontal);
}

void ZVGraphicsExecFlipImage(ZVExecContext &ctxt, ZVObject *object, uint32_t, bool horizontal)
{
    ZVImage *image = ImageOf(object);
    if (image == nullptr)
        return;
    if (RefersToFile(image))
    {
        ZVImageFlip(image, horizontal);
        return;
    }
    if (!ReplacePixels(image, false, [&](ZVImageBitmap *bitmap) {
            ZVImageBitmapFlip(bitmap, horizontal, !horizontal);
            return bitmap;
        }))
        FailWithMemory(ctxt);
}

void ZVGraphicsExecRotateSelection(ZVExecContext &, int32_t angle)
{
    angle %= 360;
    if (angle < 0)
        angle += 360;
    ZVImage *image = ZVImageGetSelectionImage();
    if (image != nullptr && angle != 0)
        ZVImageRotateSelection(image, angle);
}

void ZVGraphicsExecRotateImage(ZVExecContext &ctxt, ZVObject *object, uint32_t, int32_t angle)
{
    ZVImage *image = ImageOf(object);
    if (image == nullptr)
        return;
    if (image->filename != nullptr && !ZVStringIsEmpty(image->filename))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorRotateFile);
        return;
    }
    angle %= 360;
    if (angle < 0)
        angle += 360;
    if (angle == 0)
        return;
    if (!ReplacePixels(image, true, [&](ZVImageBitmap *bitmap) {
            ZVImageBitmap *rotated = nullptr;
            return ZVImageBitmapRotate(bitmap, angle, false, 0, rotated) ? rotated : nullptr;
        }))
        FailWithMemory(ctxt);
}

// The rectangle is in card coordinates; where it reaches past the picture the image gains
// transparent margins.
void ZVGraphicsExecCropImage(ZVExecContext &ctxt, ZVObject *object, uint32_t, ZVRectangle rectangle)
{
    ZVImage *image = ImageOf(object);
    if (image == nullptr)
        return;
    if (RefersToFile(image))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorCropFile);
        return;
    }
    if (!ZVImageCrop(image, rectangle))
        FailWithMemory(ctxt);
}

void ZVGraphicsExecResetPaint(ZVExecContext &)
{
    // The built-in shapes of the brush, spray and eraser are the images 108, 131 and 102.
    ZVBrush = 108;
    ZVSpray = 131;
    ZVEraser = 102;
    ZVGridSize = 8;
    ZVCentered = false;
    ZVFilled = false;
    ZVGrid = false;
    ZVLineSize = 1;
    ZVPolySides = 4;
    ZVRoundEnds = false;
    ZVSlices = 16;
    ZVPenPattern = 0;
    ZVBrushPattern = 0;
    for (ZVEngineColor *color : {&ZVPenColor, &ZVBrushColor})
    {
        if (color->name != nullptr)
            ZVValueRelease(color->name);
        color->name = nullptr;
    }
    ZVPenColor.red = ZVPenColor.green = ZVPenColor.blue = 0;
    ZVBrushColor.red = ZVBrushColor.green = ZVBrushColor.blue = 0xFFFF;
}

void ZVGraphicsGetImageCacheLimit(ZVExecContext &, void *, uint32_t &r_bytes) { r_bytes = ZVImageRepCacheGetLimit(); }

// A lower limit takes effect at once: the least recently used frames go.
void ZVGraphicsSetImageCacheLimit(ZVExecContext &, void *, uint32_t bytes)
{
    ZVImageRepLock();
    ZVImageRepCacheSetLimit(bytes);
    ZVImageRepCacheTrim();
    ZVImageRepUnlock();
}

void ZVGraphicsGetImageCacheUsage(ZVExecContext &, void *, uint32_t &r_bytes) { r_bytes = ZVImageRepCacheGetUsage(); }

// The frame the image shows is decoded into the cache now rather than when first drawn; the
// image's own representation keeps it there.
void ZVGraphicsExecPrepareImage(ZVExecContext &, ZVObject *object, uint32_t)
{
    ZVImage *image = ImageOf(object);
    if (image == nullptr)
        return;
    bool has_transform = false;
    ZVGfxAffineTransform transform;
    ZVImageRep *rep = ZVImageGetDrawRep(image, has_transform, transform);
    if (rep == nullptr)
        return;
    uint32_t index = image->current_frame > 0 ? uint32_t(image->current_frame) : 0;
    ZVImageDrawableFrame frame = {};
    if (rep->LockDrawableFrame(index, 1.0f, frame))
        rep->UnlockDrawableFrame(index, frame);
    ZVImageRepRelease(rep);
}

// The file's shared representation decodes its frames; it stays listed while an image holds it.
void ZVGraphicsExecPrepareImageFile(ZVExecContext &, ZVStringRef path)
{
    ZVStringRef resolved = nullptr;
    if (path == nullptr || ZVSystemObject == nullptr || !ZVSystemResolvePath(path, resolved))
        return;
    ZVImageRep *rep = nullptr;
    if (ZVImageRepFindOrCreateFile(resolved, rep))
    {
        ZVImageDrawableFrame frame = {};
        if (rep->LockDrawableFrame(0, 1.0f, frame))
            rep->UnlockDrawableFrame(0, frame);
        ZVImageRepRelease(rep);
    }
    ZVValueRelease(resolved);
}
