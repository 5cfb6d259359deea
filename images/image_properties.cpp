// The image's property table: the rows an image adds to the control and object tables, with
// their accessors. Pixel data reads the picture as displayed at the rectangle's size, one 32-bit
// pixel as alpha, red, green, blue; alpha and mask data one byte a pixel. Setting pixel data
// changes a copy of the displayed picture, which then becomes the image's own bitmap.
#include <cstring>

#include "stacks/control.h"
#include "stacks/control_properties.h"
#include "foundation/foundation.h"
#include "graphics/image_bitmap.h"
#include "images/image_content.h"
#include "images/image_control.h"
#include "images/image_rep.h"
#include "objects/property_table.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "script/property_types.h"
#include "script/display_host.h"

namespace
{
const char kImageTooLarge[] = "image too large";

// The casts are unchecked, so the accessors below may be reached through the rows of an image
// alone.
ZVImage *Of(void *target) { return static_cast<ZVImage *>(static_cast<ZVPropertyTarget *>(target)->object); }

void RedrawIfOpen(ZVImage *image)
{
    if (image->opened != 0)
        ZVControlRedraw(image);
}

// ---- Hot spot ----

int32_t Limited(int32_t value, uint32_t limit)
{
    // Clamps to 1 up to the limit. The upper bound is applied first, so a limit of 0 still gives
    // 1: a value of 7 becomes 0 and then 1.
    if (value > int32_t(limit))
        value = int32_t(limit);
    return value < 1 ? 1 : value;
}

void GetXHot(ZVExecContext &, void *target, int32_t &r_value) { r_value = Of(target)->hot_x; }
void GetYHot(ZVExecContext &, void *target, int32_t &r_value) { r_value = Of(target)->hot_y; }
void SetXHot(ZVExecContext &, void *target, int32_t value)
{
    uint32_t w, h;
    ZVImageGetNaturalSize(Of(target), w, h);
    Of(target)->hot_x = int16_t(Limited(value, w));
}
void SetYHot(ZVExecContext &, void *target, int32_t value)
{
    uint32_t w, h;
    ZVImageGetNaturalSize(Of(target), w, h);
    Of(target)->hot_y = int16_t(Limited(value, h));
}
void GetHotSpot(ZVExecContext &, void *target, ZVPoint &r_value) { r_value = {Of(target)->hot_x, Of(target)->hot_y}; }
// Both coordinates are limited by the natural size, not by the rectangle shown. For a picture of
// 32 by 32, the point 40,0 is stored as 32,1.
void SetHotSpot(ZVExecContext &, void *target, ZVPoint value)
{
    uint32_t w, h;
    ZVImageGetNaturalSize(Of(target), w, h);
    Of(target)->hot_x = int16_t(Limited(value.x, w));
    Of(target)->hot_y = int16_t(Limited(value.y, h));
}

// ---- File name ----

void GetFileName(ZVExecContext &, void *target, ZVStringRef *&x_value)
{
    // For an optional value x_value arrives pointing at storage: setting the pointer to null
    // reports no value, while writing through it hands over a retained string. A name without the
    // file flag is reported as none.
    ZVImage *image = Of(target);
    if ((image->flags & kZVImageFlagHasFile) == 0 || image->filename == nullptr)
        x_value = nullptr;
    else
        *x_value = ZVValueRetain(image->filename);
}
// Strings come by value, none for empty.
void SetFileName(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    ZVImage *image = Of(target);
    ZVStringRef name = value != nullptr ? value : ZVEmptyString;
    // Read before the name changes, because ZVImageSetFileName may replace the representation.
    bool showing_file = image->rep != nullptr && image->rep->GetKind() == kZVImageRepKindFile;
    ZVStringRef current = image->filename != nullptr ? image->filename : ZVEmptyString;
    bool same = ZVStringIsEqualTo(name, current, kZVStringOptionCompareExact);
    // Setting the same name again does nothing and leaves the result alone. The exception is an
    // empty name while a file's picture is showing, which goes on so that the picture can be
    // removed.
    if (same && !(ZVStringIsEmpty(name) && showing_file))
        return;
    ZVImageSetFileName(image, name);
    ZVImageFitToRep(image);
    RedrawIfOpen(image);
    // Success is judged by whether the image has a representation after the change. The name is
    // not set back when the file could not be opened, so reading it gives the name that was asked
    // for.
    if (image->rep != nullptr || ZVStringIsEmpty(name))
        ZVExecContextClearResult(ctxt);
    else
        ZVResultSetCString("could not open image");
}

// ---- Flags ----

template <uint32_t Bit> void GetFlag(ZVExecContext &, void *target, bool &r_value)
{
    r_value = (Of(target)->flags & Bit) != 0;
}
// Sets or clears the bit; Redraw: redraws when it changed.
template <uint32_t Bit, bool Redraw> void SetFlag(ZVExecContext &, void *target, bool value)
{
    ZVImage *image = Of(target);
    uint32_t before = image->flags;
    image->flags = value ? image->flags | Bit : image->flags & ~Bit;
    // Comparing with the old flags avoids a redraw when the bit already had the value.
    if (Redraw && before != image->flags)
        RedrawIfOpen(image);
}

// Ids 502 and 503 share this pair: they read as no value and accept a setting without effect.
void GetNoPixmap(ZVExecContext &, void *, uint32_t *&x_value) { x_value = nullptr; }
void SetNoPixmap(ZVExecContext &, void *, uint32_t *) {}

// This bit lives in the image's state word, not in its flags, so the flag templates above cannot
// serve it.
constexpr uint32_t kStateMagnify = 0x4000;
void GetMagnify(ZVExecContext &, void *target, bool &r_value) { r_value = (Of(target)->state & kStateMagnify) != 0; }
void SetMagnify(ZVExecContext &, void *target, bool value)
{
    ZVImage *image = Of(target);
    uint32_t before = image->state;
    image->state = value ? image->state | kStateMagnify : image->state & ~kStateMagnify;
    if (before != image->state)
        RedrawIfOpen(image);
}

// ---- Stored data ----

void GetSize(ZVExecContext &, void *target, uint32_t &r_value)
{
    // Counts the stored bytes, not the decoded pixels. A representation of another kind, such as a
    // file, gives 0.
    ZVImage *image = Of(target);
    r_value = 0;
    if (image->rep == nullptr)
        return;
    if (image->rep->GetKind() == kZVImageRepKindEncoded)
        r_value = static_cast<ZVEncodedImageRep *>(image->rep)->length;
    else if (image->rep->GetKind() == kZVImageRepKindCompressed)
    {
        // Compressed data is held either as one block or as separate planes. Without a block the
        // plane lengths are added up, so planes of 100, 100 and 50 bytes give 250.
        const ZVImageData *data = static_cast<ZVCompressedImageRep *>(image->rep)->data;
        if (data->data != nullptr)
            r_value = data->data_length;
        else
            for (uint32_t i = 0; data->planes != nullptr && i < data->colour_count; i++)
                r_value += data->plane_lengths[i];
    }
}

void GetText(ZVExecContext &, void *target, ZVDataRef &r_value)
{
    ZVImageRep *rep = Of(target)->rep;
    // The text shares the bytes the image holds, however often it is read.
    bool made = false;
    if (rep != nullptr && rep->GetKind() == kZVImageRepKindEncoded)
        made = static_cast<ZVEncodedImageRep *>(rep)->GetBytesValue(r_value);
    else if (rep != nullptr && rep->GetKind() == kZVImageRepKindCompressed)
        made = ZVImageDataGetText(static_cast<ZVCompressedImageRep *>(rep)->data, r_value);
    // The caller gets a value it can release in each case, so an image without stored bytes yields
    // the shared empty data, retained.
    if (!made)
        r_value = ZVValueRetain(ZVEmptyData);
}

void SetText(ZVExecContext &, void *target, ZVDataRef value)
{
    ZVImage *image = Of(target);
    // Data that is not empty is imported. Empty data removes the picture, except when the image
    // shows a file: then the representation stays.
    if (ZVDataGetByteCount(value) != 0)
        ZVImageImportData(image, value);
    else if ((image->flags & kZVImageFlagHasFile) == 0)
    {
        // The format bits described the data that is going away, so they are cleared before the
        // representation is dropped.
        image->flags &= ~uint32_t(kZVImageFlagWordForm | kZVImageFlagHasFile | kZVImageCompressionGIF |
                                  kZVImageCompressionJPEG | kZVImageCompressionPicture);
        ZVImageSetRep(image, nullptr);
    }
    ZVImageFitToRep(image);
    RedrawIfOpen(image);
}

// ---- Pixels ----

// The picture as displayed, read through a lock with lockLoc held so that opening does not
// resize the image; every pixel goes to the writer with its position.
template <typename Writer> void ReadPixels(ZVImage *image, bool premultiplied, uint32_t per_pixel, Writer writer,
                                           ZVDataRef &r_value)
{
    // The result has the size of the rectangle and not of the bitmap. A rectangle of 10 by 5 at 4
    // bytes a pixel gives 200 bytes; the widening to size_t keeps the product from wrapping at 32
    // bits.
    uint32_t width = image->rect.width, height = image->rect.height;
    size_t count = size_t(width) * height * per_pixel;
    uint8_t *out = nullptr;
    // The data holds the rectangle's pixels: a rectangle beyond the bitmap limit reads nothing.
    if (count != 0 && !ZVImageBitmapSizeIsAcceptable(width, height))
    {
        ZVResultSetCString(kImageTooLarge);
        r_value = ZVValueRetain(ZVEmptyData);
        return;
    }
    // An empty rectangle and a failed allocation both give empty data, without setting an error
    // result.
    if (count == 0 || !ZVMemoryAllocate(count, out))
    {
        r_value = ZVValueRetain(ZVEmptyData);
        return;
    }
    // Pixels the bitmap does not cover stay 0, and so does the whole buffer when there is no
    // representation or the lock fails.
    memset(out, 0, count);
    if (image->rep != nullptr && out != nullptr)
    {
        // Kept so that the lock bit can be put back as it was, whether or not the user had set it.
        uint32_t saved = image->flags;
        image->flags |= kZVObjectFlagLockLocation;
        ZVImageRepOpen(image);
        ZVImageBitmap *bitmap = nullptr;
        if (ZVImageLockBitmap(image, bitmap, premultiplied, true))
        {
            // The bitmap may be smaller or larger than the rectangle, so the common part is
            // copied. The offset below still uses the rectangle's width, which keeps each row at
            // its place in the result.
            uint32_t w = bitmap->width < width ? bitmap->width : width;
            uint32_t h = bitmap->height < height ? bitmap->height : height;
            for (uint32_t y = 0; y < h; y++)
            {
                const uint32_t *row = ZVImageBitmapRow(bitmap, y);
                for (uint32_t x = 0; x < w; x++)
                    writer(out + (size_t(y) * width + x) * per_pixel, row[x]);
            }
            ZVImageUnlockBitmap(image, bitmap);
        }
        ZVImageRepClose(image);
        // Just the lock bit is restored from the saved flags; other flags changed while the
        // representation was open keep their new values.
        image->flags = (image->flags & ~kZVObjectFlagLockLocation) | (saved & kZVObjectFlagLockLocation);
    }
    if (!ZVDataCreateWithBytesAndRelease(out, uint32_t(count), r_value))
    {
        // When the data value could not be made, the buffer still belongs to this function and has
        // to be freed here.
        ZVMemoryDeallocate(out);
        r_value = ZVValueRetain(ZVEmptyData);
    }
}

// Asks for pixels that are not premultiplied, so the colours come out at full strength. The pixel
// 0x80FF0000 is written as the bytes 128, 255, 0, 0. The shifts fix the byte order whatever the
// processor's own is.
void GetImageData(ZVExecContext &, void *target, ZVDataRef &r_value)
{
    ReadPixels(Of(target), false, 4, [](uint8_t *out, uint32_t pixel) {
        out[0] = uint8_t(pixel >> 24), out[1] = uint8_t(pixel >> 16), out[2] = uint8_t(pixel >> 8),
        out[3] = uint8_t(pixel);
    }, r_value);
}
// Alpha is the same in premultiplied and plain pixels, so the premultiplied form will do here and
// for the mask.
void GetAlphaData(ZVExecContext &, void *target, ZVDataRef &r_value)
{
    ReadPixels(Of(target), true, 1, [](uint8_t *out, uint32_t pixel) { *out = uint8_t(pixel >> 24); }, r_value);
}
// Any alpha above 0 counts as inside the mask, so 1 and 255 both read as 255. Partial transparency
// is lost when this data is set again.
void GetMaskData(ZVExecContext &, void *target, ZVDataRef &r_value)
{
    ReadPixels(Of(target), true, 1, [](uint8_t *out, uint32_t pixel) { *out = (pixel >> 24) != 0 ? 255 : 0; },
               r_value);
}

// A copy of the picture as displayed, or opaque black of the rectangle's size without one.
bool TargetBitmap(ZVImage *image, ZVImageBitmap *&r_bitmap)
{
    // The copy is not premultiplied, so the setters can replace colour or alpha on its own without
    // recomputing the other.
    if (image->rep != nullptr)
        return ZVImageCopyBitmap(image, false, r_bitmap);
    if (!ZVImageBitmapCreate(image->rect.width, image->rect.height, r_bitmap))
        return false;
    ZVImageBitmapFill(r_bitmap, 0xFF000000u);
    return true;
}

// Rows of the bytes, each of row_bytes (at most the row's own), go to the writer pixel by pixel.
template <typename Writer> void WritePixels(ZVImage *image, ZVDataRef value, uint32_t per_pixel, Writer writer)
{
    // Empty data leaves the picture as it is.
    uint32_t length = ZVDataGetByteCount(value);
    if (length == 0)
        return;
    ZVImageBitmap *bitmap = nullptr;
    if (TargetBitmap(image, bitmap))
    {
        const uint8_t *bytes = ZVDataGetBytePointer(value);
        // The row length comes from the data. For a bitmap of 10 by 4 at 4 bytes a pixel, 160
        // bytes make rows of 40 and fill it, while 80 bytes make rows of 20 and change the first 5
        // pixels of each row. Fewer bytes than rows change no pixel.
        uint32_t row_bytes = bitmap->height != 0 ? length / bitmap->height : 0;
        if (row_bytes > bitmap->width * per_pixel)
            row_bytes = bitmap->width * per_pixel;
        for (uint32_t y = 0; y < bitmap->height; y++)
        {
            uint32_t *row = ZVImageBitmapRow(bitmap, y);
            // A row length that is not a whole number of pixels leaves its last bytes unused: 14
            // bytes at 4 a pixel change 3 pixels, and the next row still starts 14 bytes on.
            for (uint32_t x = 0; x < row_bytes / per_pixel; x++)
                row[x] = writer(row[x], bytes + size_t(y) * row_bytes + size_t(x) * per_pixel);
        }
        // The writer may have changed alpha, so the bitmap's transparency is worked out again
        // before the image takes the bitmap over.
        ZVImageBitmapCheckTransparency(bitmap);
        // The image takes ownership of the bitmap here, which is why it is not freed in this
        // function.
        ZVImageSetBitmapConsumed(image, bitmap, false);
    }
    ZVImageFitToRep(image);
}

// The first byte of each pixel is skipped and the old alpha stays: the bytes 0, 255, 0, 0 over a
// pixel of alpha 0x80 give 0x80FF0000. Transparency is changed through the alpha or mask data.
void SetImageData(ZVExecContext &, void *target, ZVDataRef value)
{
    WritePixels(Of(target), value, 4, [](uint32_t pixel, const uint8_t *in) {
        return (pixel & 0xFF000000u) | uint32_t(in[1]) << 16 | uint32_t(in[2]) << 8 | uint32_t(in[3]);
    });
    RedrawIfOpen(Of(target));
}
// Replaces alpha and keeps the colour bits, so a pixel hidden by alpha 0 gets its colour back when
// its alpha is raised through this setter on the same bitmap.
void SetAlphaData(ZVExecContext &, void *target, ZVDataRef value)
{
    WritePixels(Of(target), value, 1, [](uint32_t pixel, const uint8_t *in) {
        return (pixel & 0x00FFFFFFu) | uint32_t(*in) << 24;
    });
    RedrawIfOpen(Of(target));
}
// A byte of 0 makes the pixel fully transparent and another value makes it fully opaque, in line
// with what GetMaskData returns.
void SetMaskData(ZVExecContext &, void *target, ZVDataRef value)
{
    WritePixels(Of(target), value, 1, [](uint32_t pixel, const uint8_t *in) {
        return (pixel & 0x00FFFFFFu) | (*in != 0 ? 0xFF000000u : 0u);
    });
    RedrawIfOpen(Of(target));
}

// ---- Frames ----

void GetCurrentFrame(ZVExecContext &, void *target, uint32_t &r_value)
{
    // Scripts count frames from 1 and the image counts from 0, so frame index 0 reads as 1. The
    // setter takes the 1 off again.
    r_value = uint32_t(Of(target)->current_frame + 1);
}
void SetCurrentFrame(ZVExecContext &, void *target, uint32_t value)
{
    ZVImageSetCurrentFrame(Of(target), int32_t(value) - 1);
}
void GetFrameCount(ZVExecContext &, void *target, int32_t &r_value)
{
    ZVImage *image = Of(target);
    uint32_t count = image->rep != nullptr ? image->rep->GetFrameCount() : 0;
    // A still picture reports 0 and not 1, so a nonzero count means an animation.
    r_value = count > 1 ? int32_t(count) : 0;
}
void GetRepeatCount(ZVExecContext &, void *target, int32_t &r_value) { r_value = Of(target)->repeat_count; }
// Stores the count and restarts the remaining repeats with it. Then, for an open image with more
// than one frame, it moves the animation on; a count of 0 stops before that and queues no new
// message.
void SetRepeatCount(ZVExecContext &, void *target, int32_t value)
{
    ZVImage *image = Of(target);
    if (value < 0)
        image->flags &= ~kZVImageFlagRepeatCount;
    else
        image->flags |= kZVImageFlagRepeatCount;
    image->repeat_count = image->remaining_repeats = int16_t(value);
    uint32_t count = image->rep != nullptr ? image->rep->GetFrameCount() : 0;
    if (image->opened == 0 || count <= 1 || value == 0)
        return;
    // The animation restarts at once from the next frame.
    int32_t next = image->current_frame + 1 >= int32_t(count) ? 0 : image->current_frame + 1;
    // After the last frame the animation wraps: with 5 frames, index 4 is followed by 0.
    ZVImageSetCurrentFrame(image, next);
    ZVImageDrawableFrame frame = {};
    // The frame is locked for its duration alone, so density 1 is enough.
    if (image->rep->LockDrawableFrame(uint32_t(image->current_frame), 1.0f, frame))
    {
        // Cancelling first leaves a single pending message. Without it, setting the count twice
        // would leave two timers driving the same animation.
        ZVTheDisplayHost.Get().CancelMessage(image, ZVNameLookupCString("internal"));
        ZVTheDisplayHost.Get().DelayMessage(image, ZVNameLookupCString("internal"), frame.duration);
        image->animation_armed = true;
        image->rep->UnlockDrawableFrame(uint32_t(image->current_frame), frame);
    }
}

// ---- Geometry ----

void GetFormattedHeight(ZVExecContext &, void *target, int32_t &r_value)
{
    uint32_t w = 0, h = 0;
    ZVImage *image = Of(target);
    // The size comes from the representation and not from the rectangle, so resizing the control
    // does not change it. Without a usable geometry the answer is 0.
    r_value = image->rep != nullptr && image->rep->GetGeometry(w, h) ? int32_t(h) : 0;
}
void GetFormattedWidth(ZVExecContext &, void *target, int32_t &r_value)
{
    uint32_t w = 0, h = 0;
    ZVImage *image = Of(target);
    r_value = image->rep != nullptr && image->rep->GetGeometry(w, h) ? int32_t(w) : 0;
}

const ZVExecEnumTypeElementInfo kResizeQualities[] = {{"normal", 0, 0}, {"good", 1, 0}, {"best", 2, 0}};
// The element count is written out by hand and has to follow the table above.
const ZVExecEnumTypeInfo kResizeQualityTypeInfo = {"Interface.ImageResizeQuality", 3, kResizeQualities};
void GetResizeQuality(ZVExecContext &, void *target, int32_t &r_value) { r_value = Of(target)->resize_quality; }
void SetResizeQuality(ZVExecContext &, void *target, int32_t value) { Of(target)->resize_quality = uint8_t(value); }

const ZVExecEnumTypeElementInfo kCompressions[] = {
    {"png", int32_t(kZVImageCompressionPNG), 0}, {"jpeg", int32_t(kZVImageCompressionJPEG), 0},
    {"gif", int32_t(kZVImageCompressionGIF), 0}, {"pict", int32_t(kZVImageCompressionPicture), 0},
    {"rle", int32_t(kZVImageCompressionRLE), 0}};
const ZVExecEnumTypeInfo kCompressionTypeInfo = {"Interface.ImagePaintCompression", 5, kCompressions};
void GetPaintCompression(ZVExecContext &, void *target, int32_t &r_value)
{
    ZVImage *image = Of(target);
    // The representation is asked, not the image's flags; without one the value is 0.
    r_value = image->rep != nullptr ? int32_t(image->rep->GetCompression()) : 0;
}

void GetAngle(ZVExecContext &, void *target, int32_t &r_value) { r_value = Of(target)->angle; }
void SetAngle(ZVExecContext &, void *target, int32_t value)
{
    ZVImage *image = Of(target);
    // Brings negative angles into 0 to 359 without a negative remainder: -90 gives 359 - 89 = 270,
    // -1 gives 359 and -360 gives 0. The next line handles the rest, so 450 becomes 90.
    int32_t a = value < 0 ? 359 - ((-value - 1) % 360) : value;
    a %= 360;
    if (a == image->angle)
        return;
    // Rotation can change the rectangle, so the old one is kept and the redraw can cover the area
    // the image leaves as well as the one it now takes.
    ZVRectangle old = image->rect;
    ZVImageSetRotation(image, a);
    image->angle = uint16_t(a);
    if (a != 0)
        image->flags |= kZVImageFlagAngle;
    else
        image->flags &= ~kZVImageFlagAngle;
    if (image->opened != 0)
        ZVControlRedrawWithOldRect(image, old);
    // Runs for a closed image too, since other objects may be using its picture while it is not
    // open itself.
    ZVImageNotifyUsers(image, false);
}

void GetCentreRect(ZVExecContext &, void *target, ZVRectangle *&x_value)
{
    ZVImage *image = Of(target);
    // Comparing x alone is enough as long as the x of the none value is one that the setter below
    // cannot store for a real rectangle.
    if (image->centre.x == kZVImageCentreRectNone.x)
        x_value = nullptr;
    else
        *x_value = {image->centre.x, image->centre.y, image->centre.width, image->centre.height};
}
void SetCentreRect(ZVExecContext &, void *target, ZVRectangle *value)
{
    ZVImage *image = Of(target);
    if (value == nullptr)
        image->centre = kZVImageCentreRectNone;
    else
        image->centre = {int16_t(value->x < 1 ? 0 : value->x), int16_t(value->y < 1 ? 0 : value->y), value->width,
                         value->height};
    ZVImageNotifyUsers(image, false);
    RedrawIfOpen(image);
}

// Arguments that contain a comma, such as SetFlag with two template arguments, need their own
// parentheses, or the preprocessor would split them. ZV_READ leaves the setter null, which makes a
// row read-only.
#define ZV_ROW(id, type, info, get, set) \
    {id, false, type, info, ZVPropertyAccessorCast(get), ZVPropertyAccessorCast(set), false, false, 0}
#define ZV_READ(id, type, info, get) {id, false, type, info, ZVPropertyAccessorCast(get), nullptr, false, false, 0}
// Each row ties a property id to its value type and accessors. The rows are not sorted by id, so a
// lookup cannot count on their order.
const ZVPropertyInfo kRows[] = {
    ZV_ROW(500, kZVPropertyTypeInt16, nullptr, GetXHot, SetXHot),
    ZV_ROW(501, kZVPropertyTypeInt16, nullptr, GetYHot, SetYHot),
    ZV_ROW(499, kZVPropertyTypePoint, nullptr, GetHotSpot, SetHotSpot),
    ZV_ROW(307, kZVPropertyTypeOptionalString, nullptr, GetFileName, SetFileName),
    ZV_ROW(341, kZVPropertyTypeBool, nullptr, GetFlag<kZVImageFlagAlwaysBuffer>,
           (SetFlag<kZVImageFlagAlwaysBuffer, true>)),
    ZV_ROW(502, kZVPropertyTypeOptionalUInt32, nullptr, GetNoPixmap, SetNoPixmap),
    ZV_ROW(503, kZVPropertyTypeOptionalUInt32, nullptr, GetNoPixmap, SetNoPixmap),
    ZV_ROW(507, kZVPropertyTypeBool, nullptr, GetFlag<kZVImageFlagDontDither>,
           (SetFlag<kZVImageFlagDontDither, false>)),
    ZV_ROW(498, kZVPropertyTypeBool, nullptr, GetMagnify, SetMagnify),
    ZV_READ(352, kZVPropertyTypeUInt16, nullptr, GetSize),
    ZV_ROW(508, kZVPropertyTypeUInt16, nullptr, GetCurrentFrame, SetCurrentFrame),
    ZV_READ(509, kZVPropertyTypeInt16, nullptr, GetFrameCount),
    ZV_ROW(511, kZVPropertyTypeBool, nullptr, GetFlag<kZVImageFlagPalindrome>,
           (SetFlag<kZVImageFlagPalindrome, true>)),
    ZV_ROW(512, kZVPropertyTypeBool, nullptr, GetFlag<kZVImageFlagConstantMask>,
           (SetFlag<kZVImageFlagConstantMask, true>)),
    ZV_ROW(510, kZVPropertyTypeInt16, nullptr, GetRepeatCount, SetRepeatCount),
    ZV_READ(555, kZVPropertyTypeInt16, nullptr, GetFormattedHeight),
    ZV_READ(554, kZVPropertyTypeInt16, nullptr, GetFormattedWidth),
    ZV_ROW(565, kZVPropertyTypeData, nullptr, GetText, SetText),
    ZV_ROW(505, kZVPropertyTypeData, nullptr, GetImageData, SetImageData),
    ZV_ROW(506, kZVPropertyTypeData, nullptr, GetMaskData, SetMaskData),
    ZV_ROW(504, kZVPropertyTypeData, nullptr, GetAlphaData, SetAlphaData),
    ZV_ROW(514, kZVPropertyTypeEnum, &kResizeQualityTypeInfo, GetResizeQuality, SetResizeQuality),
    ZV_READ(165, kZVPropertyTypeEnum, &kCompressionTypeInfo, GetPaintCompression),
    ZV_ROW(438, kZVPropertyTypeInt16, nullptr, GetAngle, SetAngle),
    ZV_ROW(640, kZVPropertyTypeOptionalRectangle, nullptr, GetCentreRect, SetCentreRect),
};
#undef ZV_ROW
#undef ZV_READ
// Links to the control's table as its parent, so that this table has to hold just the rows an
// image adds.
const ZVPropertyTable kTable = {&ZVControlPropertyTable, sizeof kRows / sizeof kRows[0], kRows};
} // namespace

// Gives the image's own rows, without those of the parent table.
const ZVPropertyInfo *ZVImage::getpropertytable(uint32_t &r_count)
{
    r_count = sizeof kRows / sizeof kRows[0];
    return kRows;
}

// Registers the table by address, which stays valid because kTable has static storage.
void ZVImagePropertiesInitialize() { ZVPropertyTableRegister(&kTable); }
