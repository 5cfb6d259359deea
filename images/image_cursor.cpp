// Cursors from images. The image is opened with hidden images buffered, so that a hidden image
// (the usual cursor picture) still has its frame, and closed again; a frame larger than the
// window system's cursors (as the display tells, 128 at most) is scaled down by nearest pixels
// with its hot spot.
#include "images/image_cursor.h"

#include "display/display.h"
#include "system/settings.h"
#include "graphics/image_bitmap.h"
#include "images/image_content.h"
#include "images/image_control.h"
#include "images/image_transform.h"

bool ZVImageMakeIconBitmap(ZVImage *image, ZVImageBitmap *&r_bitmap)
{
    if (image == nullptr)
        return false;
    bool buffered = ZVBufferHiddenImages;
    ZVBufferHiddenImages = true;
    image->open();
    bool copied = ZVImageCopyBitmap(image, false, r_bitmap);
    image->close();
    ZVBufferHiddenImages = buffered;
    return copied;
}

ZVCursor *ZVImageMakeCursor(ZVImage *image)
{
    ZVImageBitmap *bitmap = nullptr;
    if (ZVDisplayCurrent == nullptr || !ZVImageMakeIconBitmap(image, bitmap))
        return nullptr;
    // The hot spot counts from 1 at the top left.
    int32_t hot_x = image->hot_x - 1, hot_y = image->hot_y - 1;
    uint32_t larger = bitmap->width > bitmap->height ? bitmap->width : bitmap->height;
    uint32_t limit = ZVDisplayCurrent->GetMaxCursorSize();
    if (limit == 0 || limit > kZVImageCursorMaximumSize)
        limit = kZVImageCursorMaximumSize;
    if (larger > limit)
    {
        uint32_t width = bitmap->width * limit / larger;
        uint32_t height = bitmap->height * limit / larger;
        ZVImageBitmap *scaled = nullptr;
        if (!ZVImageBitmapScale(bitmap, width > 0 ? width : 1, height > 0 ? height : 1, kZVImageScaleNearestCursor,
                                scaled))
        {
            ZVImageBitmapFree(bitmap);
            return nullptr;
        }
        ZVImageBitmapFree(bitmap);
        bitmap = scaled;
        hot_x = int32_t(int64_t(hot_x) * limit / larger);
        hot_y = int32_t(int64_t(hot_y) * limit / larger);
    }
    ZVCursor *cursor = static_cast<ZVCursor *>(ZVDisplayCurrent->CreateCursor(bitmap, hot_x, hot_y));
    ZVImageBitmapFree(bitmap);
    return cursor;
}
