// What an image shows, from outside. Content goes in as a file name, encoded bytes, a bitmap
// (compressed by the global paint compression) or a stored record; the current frame comes out
// as a bitmap lent in one of three ways (rendered at the displayed size, the representation's
// own frame, or the drawable frame's pixels without a copy) and as compressed bytes. Import
// identifies a stream: GIF, PNG, JPEG and metafiles are kept as their bytes, the other formats
// are decoded. Export picks the encoder by the format code.
#include "images/image_content.h"

#include <cmath>
#include <cstring>

#include "stacks/control.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/stream.h"
#include "images/bmp_codec.h"
#include "images/code_over_pixels.h"
#include "images/gif_codec.h"
#include "graphics/image_bitmap.h"
#include "images/image_control.h"
#include "images/image_quantize.h"
#include "images/image_record.h"
#include "images/image_rep.h"
#include "images/image_transform.h"
#include "images/jpeg_codec.h"
#include "images/pixmap_codecs.h"
#include "images/png_codec.h"
#include "script/conversions.h"

namespace
{
// The ways a bitmap is lent.
enum : uint8_t
{
    // Nothing is lent. ZVImageLockBitmapAt refuses to start unless the image is in this state, so
    // there is one loan at a time.
    kLockNone = 0,
    // The bitmap was drawn for this loan and belongs to nobody else, so unlocking frees it and
    // ZVImageCopyBitmap can give it away.
    kLockRendered = 1,
    // The bitmap is part of a frame the representation lent, so locked_rep and locked_frame must
    // be kept until it is handed back.
    kLockRepFrame = 2,
    // The pixels belong to the retained locked_image; the bitmap structure around them is the one
    // thing allocated for the loan.
    kLockRaster = 3,
};

ZVGfxFilterQuality FilterOf(uint8_t quality)
{
    return quality == kZVImageResizeGood ? 2 : quality == kZVImageResizeBest ? 3 : 0;
}

// Adds the sizes of the two factors that feed x and the two that feed y, and takes the larger sum.
// A stretch of 2 across and 1 down gives 2; a turn of 45 degrees gives about 0.71 + 0.71 = 1.41,
// so a turned image asks for somewhat more detail than its plain scale.
float ScaleFactor(const ZVGfxAffineTransform &t)
{
    float p = fabsf(t.a) + fabsf(t.c), q = fabsf(t.b) + fabsf(t.d);
    return p > q ? p : q;
}

// Everything written to a new memory stream by the writer: the stream's own block, which is the
// C allocator's as the memory functions' blocks are, so it is handed on without a copy.
template <typename Writer> bool EncodeToBlock(Writer writer, uint8_t *&r_bytes, uint32_t &r_length)
{
    ZVStreamHandle *stream = ZVMemoryStreamCreateEmpty();
    if (stream == nullptr)
        return false;
    uint32_t written = 0;
    // The writer's answer is kept rather than acted on, because the stream has to be closed and
    // its buffer taken whether or not the writing worked.
    bool ok = writer(stream, written);
    void *buffer = nullptr;
    uint32_t length = 0;
    if (ZVStreamTakeBufferAndClose(stream, buffer, length) != kZVStreamStatusNormal)
        return false;
    // An empty result counts as a failure even when the writer reported success, so a caller that
    // gets true has at least one byte. The buffer is already ours here and has to be freed.
    if (!ok || length == 0)
    {
        free(buffer);
        return false;
    }
    r_bytes = static_cast<uint8_t *>(buffer);
    r_length = length;
    return true;
}
} // namespace

bool ZVImageExportFormatIsRaw(uint32_t format)
{
    // The indexed raw code is tested by itself because it lies outside the run of raw codes.
    return (format >= kZVImageExportRawFirst && format <= kZVImageExportBGRA) || format == kZVImageExportRawIndexed;
}

// ---- Content ----

bool ZVImageSetStoredData(ZVImage *image, const void *bytes, uint32_t length)
{
    // The new representation is made before the image is touched, so bytes that are refused leave
    // the old content and file name in place.
    ZVImageRep *rep = nullptr;
    if (!ZVImageRepCreateEncoded(bytes, length, rep))
        return false;
    ZVImageSetRep(image, rep);
    // Gives up the reference that creation returned; from here the representation lives by the
    // image's own hold on it.
    ZVImageRepRelease(rep);
    ZVValueRelease(image->filename);
    // Stored bytes replace content given by file name, so the name is dropped along with the old
    // content.
    image->filename = nullptr;
    return true;
}

namespace
{
// The palette form of a bitmap it uses up, coded by the writer.
template <typename Writer> bool EncodeIndexes(ZVImageIndexedBitmap *indexed, Writer writer, uint8_t *&r_bytes,
                                              uint32_t &r_length)
{
    bool ok = EncodeToBlock([&](ZVStreamHandle *stream, uint32_t &r_written) { return writer(indexed, stream, r_written); },
                            r_bytes, r_length);
    // Freed on success and on failure alike: the caller hands the indexes over and must not use
    // them afterwards.
    ZVImageIndexedBitmapFree(indexed);
    return ok;
}

void FreeRows(ZVImageBitmap *bitmap) { ZVImageBitmapFree(bitmap); }
void FreeRows(ZVImageIndexedBitmap *indexed) { ZVImageIndexedBitmapFree(indexed); }

// The code of a bitmap or palette indexes it uses up, written over their own block by the
// writer, which tells the stream of each row it reads.
template <typename Rows, typename Writer> bool EncodeOverRows(Rows *rows, size_t margin, Writer writer,
                                                              uint8_t *&r_bytes, uint32_t &r_length)
{
    // The margin is the room by which the code may run ahead of the rows already read. If it were
    // too small, the code could reach rows the writer still needs.
    ZVImageCodeOverPixels *stream = ZVImageCodeOverPixels::Create(rows, margin);
    if (stream == nullptr)
    {
        // Without a stream the rows still own their pixels, so the whole bitmap is freed here, and
        // the caller has lost it as it does on success.
        FreeRows(rows);
        return false;
    }
    uint32_t written = 0;
    bool ok = writer(stream, written);
    // The block is the stream's now.
    rows->pixels = nullptr;
    // With its pixel pointer cleared, this frees the structure without the block that now holds
    // the code. The writer reads through rows, so this has to come after it has finished.
    FreeRows(rows);
    // TakeCodeAndClose stands before the test of ok so that the stream is closed even when the
    // writer failed. With the operands swapped, a failed writer would leave the stream and its
    // block behind.
    return stream->TakeCodeAndClose(r_bytes, r_length) && ok;
}

// A PNG or JPEG writer's code stays within about its rows' bytes, ahead of them only by a little
// in each row (a PNG's filter byte, the compressor's blocks and the chunks' frames) and by the
// headers before the first.
size_t TrueColourMargin(const ZVImageBitmap *bitmap)
{
    // One byte a row, one for every 256 bytes of pixels, and 64 KB for the headers. For 1000 rows
    // with a stride of 4000 that is 1000 + 15625 + 65536 = 82161 bytes beside 4 million of pixels.
    return bitmap->height + size_t(bitmap->stride) * bitmap->height / 256 + 65536;
}

// A GIF code is at most 12 bits for at least one index, so the code of the rows read is at most
// half as much again as they are, with a length byte for every 255 and the headers.
size_t IndexesMargin(const ZVImageIndexedBitmap *indexed)
{
    size_t index_bytes = size_t(indexed->stride) * indexed->height;
    // The half covers codes of 12 bits for indexes of 8, and the 64th is more than the length
    // bytes need. For 1000 rows of 1000 indexes the margin is 500000 + 15625 + 65536 = 581161
    // bytes.
    return index_bytes / 2 + index_bytes / 64 + 65536;
}

// The bytes of the compression's file format for a bitmap it uses up, so that its pixels and
// their code are not held side by side: the code takes the pixels' block, or the palette's
// indexes do before they are coded.
bool EncodeConsumed(ZVImageBitmap *bitmap, uint32_t compression, bool dither, uint8_t *&r_bytes, uint32_t &r_length)
{
    ZVImageIndexedBitmap *indexed = nullptr;
    // The reduction has to succeed before the second operand is evaluated, because IndexesMargin
    // reads the indexed form that it sets. The && keeps that order.
    if (compression == kZVImageCompressionGIF)
        return ZVImageBitmapReduceConsumed(bitmap, dither, indexed) &&
               EncodeOverRows(
                   indexed, IndexesMargin(indexed),
                   [&](ZVImageCodeOverPixels *stream, uint32_t &r_written) {
                       // The stream is passed twice, first as the watcher told of each row about
                       // to be read and then as the place the code goes. The two roles work
                       // together: what has been read decides how far the code may be written over
                       // the block.
                       return ZVGIFEncodeIndexed(indexed, stream, stream, r_written);
                   },
                   r_bytes, r_length);
    if (compression == kZVImageCompressionJPEG)
        return EncodeOverRows(
            bitmap, TrueColourMargin(bitmap),
            [&](ZVImageCodeOverPixels *stream, uint32_t &r_written) {
                return ZVJPEGEncodeBitmap(bitmap, nullptr, stream, stream, r_written);
            },
            r_bytes, r_length);
    // As the PNG writer does, a bitmap of few colours is written as its palette.
    if (ZVImageBitmapReduceExactInPlace(bitmap, indexed))
        return EncodeIndexes(
            indexed,
            [](const ZVImageIndexedBitmap *indexes, ZVStreamHandle *stream, uint32_t &r_written) {
                // The palette form goes through EncodeIndexes, with a separate memory stream and
                // no watcher, so here the indexes and their code do exist together for a while.
                return ZVPNGEncodeIndexed(indexes, nullptr, stream, r_written);
            },
            r_bytes, r_length);
    // Reached when the exact reduction declined, in which case the bitmap is still whole and its
    // own pixels can take the code.
    return EncodeOverRows(
        bitmap, TrueColourMargin(bitmap),
        [&](ZVImageCodeOverPixels *stream, uint32_t &r_written) {
            return ZVPNGEncodeTrueColour(bitmap, nullptr, stream, stream, r_written);
        },
        r_bytes, r_length);
}

// The bitmap compressed by the global paint compression; with consume, the bitmap is used up and
// whichever form it takes is made over its own pixels.
bool CompressBitmap(ZVImageBitmap *bitmap, bool consume, bool dither, ZVImageData *&r_data)
{
    bool partial = false;
    ZVImageBitmapGetTransparency(bitmap, partial);
    // Run-length data is chosen only for a bitmap without partial transparency. One that has some
    // falls through to the choice below, where the RLE setting matches neither GIF nor JPEG and so
    // ends as PNG.
    if (!partial && ZVPaintCompression == kZVPaintCompressionRLE)
        return consume ? ZVImageDataFromBitmapConsumed(bitmap, r_data) : ZVImageDataFromBitmap(bitmap, r_data);
    uint32_t compression = ZVPaintCompression == kZVPaintCompressionGIF    ? kZVImageCompressionGIF
                           : ZVPaintCompression == kZVPaintCompressionJPEG ? kZVImageCompressionJPEG
                                                                           : kZVImageCompressionPNG;
    uint8_t *bytes = nullptr;
    uint32_t length = 0;
    // The size is copied out now because EncodeConsumed frees the bitmap, and the record is filled
    // in after that.
    uint32_t width = bitmap->width, height = bitmap->height;
    bool encoded = consume ? EncodeConsumed(bitmap, compression, dither, bytes, length)
                           : EncodeToBlock(
                                 [&](ZVStreamHandle *stream, uint32_t &r_written) {
                                     if (compression == kZVImageCompressionGIF)
                                         return ZVGIFEncodeBitmap(bitmap, stream, dither, r_written);
                                     if (compression == kZVImageCompressionJPEG)
                                         return ZVJPEGEncodeBitmap(bitmap, nullptr, nullptr, stream, r_written);
                                     return ZVPNGEncodeBitmap(bitmap, nullptr, stream, r_written);
                                 },
                                 bytes, length);
    ZVImageData *data = nullptr;
    if (!encoded || !ZVImageDataCreate(compression, data))
    {
        // A block can be present even though encoding failed, since EncodeOverRows takes the code
        // before it looks at the writer's answer. It is also released when the code is good but no
        // record could be made to hold it.
        ZVMemoryDeallocate(bytes);
        return false;
    }
    // The record takes over the block without a copy, so bytes must not be freed after this point.
    data->data = bytes;
    data->data_length = length;
    data->width = width;
    data->height = height;
    r_data = data;
    return true;
}

bool SetBitmap(ZVImage *image, ZVImageBitmap *bitmap, bool consume, bool resize)
{
    ZVImageData *data = nullptr;
    // The flag is a refusal, so dithering is on unless the image has it set. Compression comes
    // before any change to the image, and a failure here leaves the image as it was.
    if (!CompressBitmap(bitmap, consume, (image->flags & kZVImageFlagDontDither) == 0, data))
        return false;
    if (!ZVImageInstallCompressed(image, data))
        return false;
    // The new pixels are taken as upright: a rotation kept from the earlier content would
    // otherwise be applied to them.
    image->angle = 0;
    image->flags &= ~kZVImageFlagAngle;
    // The size follows the new content only when the caller asks for it and the image's rectangle
    // is not locked.
    if (resize && (image->flags & kZVObjectFlagLockLocation) == 0)
    {
        uint32_t w, h;
        ZVImageGetNaturalSize(image, w, h);
        image->rect.width = uint16_t(w);
        image->rect.height = uint16_t(h);
    }
    return true;
}
} // namespace

bool ZVImageCompressBitmap(const ZVImageBitmap *bitmap, bool dither, ZVImageData *&r_data)
{
    // The cast is there to share one function with the consuming path. Passing false for consume
    // selects the branches that leave the bitmap with the caller.
    return CompressBitmap(const_cast<ZVImageBitmap *>(bitmap), false, dither, r_data);
}

bool ZVImageSetBitmap(ZVImage *image, const ZVImageBitmap *bitmap, bool resize)
{
    return SetBitmap(image, const_cast<ZVImageBitmap *>(bitmap), false, resize);
}

bool ZVImageSetBitmapConsumed(ZVImage *image, ZVImageBitmap *&x_bitmap, bool resize)
{
    ZVImageBitmap *bitmap = x_bitmap;
    // The caller's pointer is cleared before the work starts, so the bitmap is gone for the caller
    // whether this succeeds or fails, and it cannot be freed twice.
    x_bitmap = nullptr;
    return SetBitmap(image, bitmap, true, resize);
}

bool ZVImageRenderFrame(ZVGfxImage *frame, const ZVGfxAffineTransform &transform, ZVGfxFilterQuality quality,
                        const uint32_t *size, ZVImageBitmap *&r_bitmap)
{
    float fw = float(ZVGfxImageGetWidth(frame)), fh = float(ZVGfxImageGetHeight(frame));
    // The transformed outline is measured from the origin to its far edges, not from its own left
    // and top. An offset in the transform therefore becomes empty space in the bitmap, and parts
    // at negative positions are cut off.
    ZVGfxRectangle bounds = ZVGfxRectangleApplyTransform({0, 0, fw, fh}, transform);
    float right = ceilf(bounds.x + bounds.width), bottom = ceilf(bounds.y + bounds.height);
    ZVGfxAffineTransform t = transform;
    uint32_t width, height;
    if (size != nullptr)
    {
        width = size[0], height = size[1];
        // A wanted size is met by a further scale applied after the transform. A 101 by 51 frame
        // at half scale reaches 50.5 by 25.5, rounded up to 51 by 26; for a size of 102 by 52 the
        // extra scale is 2 both ways. An outline with no positive extent is left unscaled, which
        // avoids dividing by zero or flipping it.
        if (right > 0 && bottom > 0)
            t = ZVGfxTransformConcat(ZVGfxTransformMakeScale(float(width) / right, float(height) / bottom), t);
    }
    else
    {
        width = right > 0 ? uint32_t(right) : 0;
        height = bottom > 0 ? uint32_t(bottom) : 0;
    }
    ZVImageBitmap *bitmap = nullptr;
    if (!ZVImageBitmapCreate(width, height, bitmap))
        return false;
    // The drawing need not cover the whole bitmap, so the pixels it leaves alone must start out
    // clear.
    ZVImageBitmapClear(bitmap);
    ZVGfxRaster raster = {kZVGfxRasterFormatPremultipliedARGB, bitmap->width, bitmap->height, bitmap->stride,
                          bitmap->pixels};
    ZVGfxContext *context = nullptr;
    if (!ZVGfxContextCreateWithRaster(raster, context))
    {
        ZVImageBitmapFree(bitmap);
        return false;
    }
    ZVGfxContextConcatCTM(context, t);
    ZVGfxContextDrawImage(context, frame, {0, 0, fw, fh}, quality);
    ZVGfxContextRelease(context);
    // Runs after the drawing, because the transparency recorded for the bitmap has to describe the
    // finished pixels. The result is premultiplied, the form of the raster drawn into.
    ZVImageBitmapCheckTransparency(bitmap);
    r_bitmap = bitmap;
    return true;
}

bool ZVImageLockBitmapAt(ZVImage *image, bool premultiplied_allowed, bool update_transform, const uint32_t *size,
                         ZVImageBitmap *&r_bitmap)
{
    // The image has one set of locked fields, so a second loan before the first is returned is
    // refused rather than allowed to overwrite them.
    if (image->locked_kind != kLockNone)
        return false;
    if (update_transform)
        ZVImageUpdateTransform(image);
    bool has_transform = false;
    ZVGfxAffineTransform t = ZVGfxTransformMakeIdentity();
    // The reference obtained here must be released on each way out, except when the
    // representation's own frame is lent: then it passes to locked_rep and is released on
    // unlocking.
    ZVImageRep *rep = ZVImageGetDrawRep(image, has_transform, t);
    uint32_t natural_w = 0, natural_h = 0;
    if (rep == nullptr || !rep->GetGeometry(natural_w, natural_h) || natural_w == 0 || natural_h == 0)
    {
        ZVImageRepRelease(rep);
        return false;
    }
    uint32_t target[2] = {size != nullptr ? size[0] : image->rect.width, size != nullptr ? size[1] : image->rect.height};
    if (!has_transform)
        t = ZVGfxTransformMakeIdentity();
    // Moves the transform from the image's rectangle to the wanted size. A rectangle of 200 by 100
    // with a target of 400 by 200 adds a scale of 2; with no size given the factor is 1. A
    // rectangle with a zero side is skipped, as it would divide by zero.
    if (image->rect.width != 0 && image->rect.height != 0)
        t = ZVGfxTransformConcat(ZVGfxTransformMakeScale(float(target[0]) / float(image->rect.width),
                                                         float(target[1]) / float(image->rect.height)),
                                 t);
    uint32_t index = uint32_t(image->current_frame);
    ZVImageDrawableFrame frame = {};
    // The scale is passed on so that the representation can choose a frame with suitable detail.
    // The frame it returns may therefore differ in pixel size from the natural size.
    if (!rep->LockDrawableFrame(index, ScaleFactor(t), frame))
    {
        ZVImageRepRelease(rep);
        return false;
    }
    float fw = float(ZVGfxImageGetWidth(frame.image)), fh = float(ZVGfxImageGetHeight(frame.image));
    // Maps the frame's own pixels to the natural size before the rest of the transform. With a
    // natural size of 100 by 100 shown at twice that, a 200 by 200 frame gets 0.5 here and 2 from
    // the transform: together they are the identity, and the pixels can be lent without drawing.
    t = ZVGfxTransformConcat(t, ZVGfxTransformMakeScale(float(natural_w) / fw, float(natural_h) / fh));
    bool ok = false;
    if (!ZVGfxTransformIsIdentity(t))
    {
        ok = ZVImageRenderFrame(frame.image, t, FilterOf(image->resize_quality), target, r_bitmap);
        // Rendering yields premultiplied pixels, so they are converted for a caller that did not
        // say it accepts them.
        if (ok && !premultiplied_allowed)
            ZVImageBitmapUnpremultiply(r_bitmap);
        // The rendered bitmap is independent of the frame, so the frame and the representation are
        // let go now instead of on unlocking.
        rep->UnlockDrawableFrame(index, frame);
        ZVImageRepRelease(rep);
        if (ok)
            image->locked_kind = kLockRendered;
    }
    else if (!premultiplied_allowed)
    {
        // The drawable frame was needed for its size alone. A caller that wants plain pixels gets
        // the representation's bitmap frame instead, and the drawable one is returned first.
        rep->UnlockDrawableFrame(index, frame);
        ZVImageFrame *bitmap_frame = nullptr;
        ok = rep->LockBitmapFrame(index, 1.0f, bitmap_frame);
        if (ok)
        {
            r_bitmap = bitmap_frame->bitmap;
            image->locked_kind = kLockRepFrame;
            // The reference moves to the image here, which keeps the frame's owner alive until
            // ZVImageUnlockBitmap, even if the image is given other content meanwhile.
            image->locked_rep = rep;
            image->locked_frame = bitmap_frame;
        }
        else
            ZVImageRepRelease(rep);
    }
    else
    {
        ZVGfxRaster raster;
        ZVImageBitmap *wrapper = nullptr;
        ok = ZVGfxImageLockRaster(frame.image, raster) && ZVMemoryNew(wrapper);
        if (ok)
        {
            ZVImageBitmapFromRaster(raster, *wrapper);
            r_bitmap = wrapper;
            image->locked_kind = kLockRaster;
            // The extra hold on the drawable image keeps its pixels valid after the frame is
            // unlocked just below. Without it the wrapper could point at freed memory.
            image->locked_image = ZVGfxImageRetain(frame.image);
        }
        rep->UnlockDrawableFrame(index, frame);
        ZVImageRepRelease(rep);
    }
    if (ok)
        image->locked_bitmap = r_bitmap;
    return ok;
}

bool ZVImageLockBitmap(ZVImage *image, ZVImageBitmap *&r_bitmap, bool premultiplied_allowed, bool update_transform)
{
    return ZVImageLockBitmapAt(image, premultiplied_allowed, update_transform, nullptr, r_bitmap);
}

void ZVImageUnlockBitmap(ZVImage *image, ZVImageBitmap *bitmap)
{
    // A null bitmap, or one that is not the current loan, is ignored and the loan stays in force.
    // Unlocking the same bitmap twice is thus harmless, since the first call clears locked_bitmap.
    if (bitmap == nullptr || bitmap != image->locked_bitmap)
        return;
    switch (image->locked_kind)
    {
    case kLockRendered: ZVImageBitmapFree(bitmap); break;
    case kLockRepFrame:
        // The frame number is read from the image again, not from the time of the lock, so
        // current_frame must keep its value while a bitmap is lent this way.
        image->locked_rep->UnlockBitmapFrame(uint32_t(image->current_frame), image->locked_frame);
        ZVImageRepRelease(image->locked_rep);
        break;
    case kLockRaster:
        ZVGfxImageRelease(image->locked_image);
        // Deletes the wrapper structure alone. ZVImageBitmapFree would be wrong here, because the
        // pixels belong to the drawable image just released.
        ZVMemoryDelete(bitmap);
        break;
    default: break;
    }
    image->locked_kind = kLockNone;
    image->locked_bitmap = nullptr;
    image->locked_rep = nullptr;
    image->locked_frame = nullptr;
    image->locked_image = nullptr;
}

bool ZVImageCopyBitmap(ZVImage *image, bool premultiplied_allowed, ZVImageBitmap *&r_bitmap)
{
    ZVImageBitmap *locked = nullptr;
    // Goes through the ordinary lock, so copying fails while another bitmap of the image is on
    // loan.
    if (!ZVImageLockBitmap(image, locked, premultiplied_allowed, true))
        return false;
    if (image->locked_kind == kLockRendered)
    {
        // A rendered bitmap is handed over as it is.
        image->locked_kind = kLockNone;
        // Ending the loan by hand, without freeing, is what transfers the bitmap: the caller now
        // owns it, as it owns the duplicate made below.
        image->locked_bitmap = nullptr;
        r_bitmap = locked;
        return true;
    }
    bool ok = ZVImageBitmapDuplicate(locked, r_bitmap);
    ZVImageUnlockBitmap(image, locked);
    return ok;
}

bool ZVImageGetCompressedData(ZVImage *image, ZVDataRef &r_data)
{
    if (image->rep != nullptr && image->rep->GetCompression() != 0)
    {
        // Compressed content of another kind has no encoded bytes to give and is refused, not
        // converted. Content with no compression, or no representation, goes on to be encoded as
        // PNG.
        if (image->rep->GetKind() != kZVImageRepKindEncoded)
            return false;
        return static_cast<ZVEncodedImageRep *>(image->rep)->GetBytesValue(r_data);
    }
    ZVImageBitmap *bitmap = nullptr;
    // Plain pixels are requested, not premultiplied ones, so that the encoder receives colours
    // that have not been scaled by their alpha.
    if (!ZVImageLockBitmap(image, bitmap, false, true))
        return false;
    bool ok = ZVImageBitmapEncodePNG(bitmap, r_data);
    ZVImageUnlockBitmap(image, bitmap);
    return ok;
}

ZVGfxImage *ZVImageGetDrawableFrame(ZVImage *image)
{
    if (image->rep == nullptr || image->rep->GetCompression() == kZVImageCompressionPicture)
        return nullptr;
    ZVImageDrawableFrame frame = {};
    if (!image->rep->LockDrawableFrame(0, 1.0f, frame))
        return nullptr;
    // Retained before the unlock, so that the image outlives the frame it came from. The caller
    // has to release the result.
    ZVGfxImage *result = ZVGfxImageRetain(frame.image);
    image->rep->UnlockDrawableFrame(0, frame);
    return result;
}

void ZVImagePreload(ZVImage *image)
{
    if (image->rep == nullptr)
        return;
    ZVImageUpdateTransform(image);
    // Uses the same scale measure as ZVImageLockBitmapAt, so the frame asked for suits the size at
    // which the image is shown. The frame is let go at once, and the benefit lies in whatever the
    // representation keeps of it.
    float scale = image->has_transform ? ScaleFactor(image->transform) : 1.0f;
    ZVImageDrawableFrame frame = {};
    if (image->rep->LockDrawableFrame(0, scale, frame))
        image->rep->UnlockDrawableFrame(0, frame);
}

void ZVImageSetIconData(ZVImage *image, const void *bytes, uint32_t length)
{
    if (bytes != nullptr)
        ZVImageSetStoredData(image, bytes, length);
    else
        ZVImageSetRep(image, nullptr);
    image->flags |= kZVImageCompressionGIF;
    image->id = 1;
}

// ---- Import ----

namespace
{
// The result is signed, so a placeable metafile's rectangle may begin left of or above the origin:
// from -100 to 100 is a width of 200.
int32_t Little16(const uint8_t *p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }
uint32_t Little32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
int32_t Big16(const uint8_t *p) { return int32_t(uint16_t(p[0] << 8 | p[1])); }
} // namespace

bool ZVImageReadPictureSize(ZVStreamHandle *stream, uint32_t &r_width, uint32_t &r_height)
{
    int64_t start = ZVStreamTell(stream);
    uint8_t header[80];
    // The first 44 bytes are enough for every signature tested below, the furthest of which ends
    // at byte 44. A shorter stream is refused.
    if (ZVStreamReadExact(header, 44, stream) != kZVStreamStatusNormal)
        return false;
    bool found = false;
    static const uint8_t kPlaceable[4] = {0xD7, 0xCD, 0xC6, 0x9A};
    static const uint8_t kPict[4] = {0x00, 0x11, 0x02, 0xFF};
    if (memcmp(header, kPlaceable, 4) == 0)
    {
        int32_t inch = Little16(header + 14);
        // A unit count of 0 an inch has no size.
        if (inch == 0)
            return false;
        int32_t left = Little16(header + 6), top = Little16(header + 8);
        int32_t right = Little16(header + 10), bottom = Little16(header + 12);
        // Converts to 72 units an inch, rounding up. With 1440 units an inch, a width of 1000
        // gives (1440 + 72000 - 1) / 1440 = 50, and 1001 gives 51.
        r_width = uint32_t((inch + (right - left) * 72 - 1) / inch);
        r_height = uint32_t((inch + (bottom - top) * 72 - 1) / inch);
        found = true;
    }
    else if (memcmp(header + 40, " EMF", 4) == 0)
    {
        // The size lies beyond the 44 bytes already read, so the header is read again from its
        // beginning, this time for 80 bytes.
        if (ZVStreamSeek(stream, start) != kZVStreamStatusNormal ||
            ZVStreamReadExact(header, 80, stream) != kZVStreamStatusNormal)
            return false;
        r_width = Little32(header + 72);
        r_height = Little32(header + 76);
        found = true;
    }
    else
    {
        static const uint8_t kZeros[8] = {};
        if (memcmp(header, kZeros, 8) == 0)
        {
            // Eight zero bytes suggest a picture file with a blank block of 512 bytes in front.
            // The header is reread from behind it, so the signature test below serves both
            // layouts.
            if (ZVStreamSeek(stream, start + 512) != kZVStreamStatusNormal ||
                ZVStreamReadExact(header, 44, stream) != kZVStreamStatusNormal)
            {
                ZVStreamSeek(stream, start);
                return false;
            }
            if (memcmp(header + 10, kPict, 4) == 0)
                start += 512;
        }
        if (memcmp(header + 10, kPict, 4) == 0)
        {
            // The frame is stored from byte 2 as top, left, bottom, right. Values of 10, 20, 110,
            // 220 give a width of 200 and a height of 100.
            r_width = uint32_t(Big16(header + 8) - Big16(header + 4));
            r_height = uint32_t(Big16(header + 6) - Big16(header + 2));
            found = true;
        }
    }
    return ZVStreamSeek(stream, start) == kZVStreamStatusNormal && found;
}

// Doubles as the test of whether a format is kept as its own bytes: false tells the import
// functions to decode the stream, and r_bits is then left alone.
bool ZVImageFormatToCompression(ZVImageFormat format, uint32_t &r_bits)
{
    switch (format)
    {
    case kZVImageFormatGIF: r_bits = kZVImageCompressionGIF; return true;
    case kZVImageFormatPNG: r_bits = kZVImageCompressionPNG; return true;
    case kZVImageFormatJPEG: r_bits = kZVImageCompressionJPEG; return true;
    case kZVImageFormatMetafile: r_bits = kZVImageCompressionPicture; return true;
    default: return false;
    }
}

bool ZVImageReadStreamBytes(ZVStreamHandle *stream, uint8_t *&r_bytes, uint32_t &r_length)
{
    int64_t here = ZVStreamTell(stream), length = ZVStreamGetLength(stream);
    // Rejects a stream that cannot tell its position or length, and a remainder too long for the
    // 32-bit count, before that count is narrowed.
    if (here < 0 || length < here || length - here > int64_t(UINT32_MAX))
        return false;
    uint32_t count = uint32_t(length - here);
    uint8_t *bytes = nullptr;
    if (count != 0 && !ZVMemoryAllocate(count, bytes))
        return false;
    if (count != 0 && ZVStreamReadExact(bytes, count, stream) != kZVStreamStatusNormal)
    {
        ZVMemoryDeallocate(bytes);
        return false;
    }
    // A stream with nothing left succeeds with null bytes and a length of 0, so callers must not
    // take null for a failure.
    r_bytes = bytes;
    r_length = count;
    return true;
}

bool ZVImageDecodeStream(ZVStreamHandle *stream, ZVImageFrame *&r_frames, uint32_t &r_count)
{
    ZVImageDecoder *decoder = nullptr;
    if (!ZVImageDecoderCreateForStream(stream, decoder))
        return false;
    // The frames are taken out of the decoder, not borrowed, which is why it can be destroyed on
    // the next line while the caller keeps them.
    bool ok = ZVImageDecoderTakeFrames(decoder, r_frames, r_count);
    ZVImageDecoderDestroy(decoder);
    return ok;
}

bool ZVImageDecodeBytes(const void *bytes, uint32_t length, ZVImageFrame *&r_frames, uint32_t &r_count)
{
    ZVStreamHandle *stream = ZVMemoryStreamCreate(bytes, length);
    if (stream == nullptr)
        return false;
    bool ok = ZVImageDecodeStream(stream, r_frames, r_count);
    ZVStreamRelease(stream);
    return ok;
}

bool ZVImageApplyMaskBitmap(ZVImageBitmap *bitmap, const ZVImageBitmap *mask)
{
    if (bitmap->width != mask->width || bitmap->height != mask->height)
        return false;
    for (uint32_t y = 0; y < bitmap->height; y++)
    {
        uint32_t *row = ZVImageBitmapRow(bitmap, y);
        const uint32_t *mask_row = ZVImageBitmapRow(mask, y);
        // White in the mask keeps a pixel and every other value makes it transparent. The colour
        // bits stay: 0xFF123456 under a black mask pixel becomes 0x00123456.
        for (uint32_t x = 0; x < bitmap->width; x++)
            if (mask_row[x] != 0xFFFFFFFFu)
                row[x] &= 0x00FFFFFFu;
    }
    // The loop may have removed alpha from an opaque bitmap, so its recorded transparency has to
    // be worked out again.
    ZVImageBitmapCheckTransparency(bitmap);
    return true;
}

bool ZVImageImportStream(ZVStreamHandle *stream, ZVStreamHandle *mask, int32_t &r_hot_x, int32_t &r_hot_y,
                         ZVStringRef &r_name, ZVImageData *&r_data, ZVImageBitmap *&r_bitmap)
{
    r_name = nullptr;
    // A stream no signature names is tried as an X window dump, as the decoders do.
    ZVImageFormat format = kZVImageFormatUnknown;
    if (!ZVImageDecoderIdentify(stream, format))
        return false;
    uint32_t bits = 0;
    // From here there are two outcomes: a kept format sets r_data, and a decoded one sets
    // r_bitmap, never both. Callers tell them apart by testing data for null. A kept format leaves
    // the hot spot at the caller's values.
    if (ZVImageFormatToCompression(format, bits))
    {
        ZVImageData *data = nullptr;
        if (!ZVImageDataCreate(bits, data))
            return false;
        bool ok = ZVImageReadStreamBytes(stream, data->data, data->data_length);
        if (ok && format == kZVImageFormatMetafile)
        {
            // The size is read through a second stream over the copied bytes, because the given
            // stream has been read to its end by now.
            ZVStreamHandle *bytes = ZVMemoryStreamCreate(data->data, data->data_length);
            ok = bytes != nullptr && ZVImageReadPictureSize(bytes, data->width, data->height);
            ZVStreamRelease(bytes);
        }
        if (!ok)
        {
            ZVImageDataFree(data);
            return false;
        }
        r_data = data;
        return true;
    }
    ZVImageDecoder *decoder = nullptr;
    if (!ZVImageDecoderCreate(stream, format, decoder))
        return false;
    int32_t hot_x = 0, hot_y = 0;
    ZVStringRef name = nullptr;
    ZVImageBitmap *bitmap = nullptr;
    bool ok = ZVImageDecoderGetHotSpot(decoder, hot_x, hot_y) && ZVImageDecoderGetName(decoder, name) &&
              ZVImageDecoderTakeFirstBitmap(decoder, bitmap);
    ZVImageDecoderDestroy(decoder);
    // A separate mask is applied only to the NetPBM formats; with the others it is left unread and
    // causes no error.
    if (ok && mask != nullptr && format == kZVImageFormatNetPBM)
    {
        ZVImageBitmap *mask_bitmap = nullptr;
        ok = ZVNetPBMDecode(mask, mask_bitmap) && ZVImageApplyMaskBitmap(bitmap, mask_bitmap);
        ZVImageBitmapFree(mask_bitmap);
    }
    if (!ok)
    {
        ZVImageBitmapFree(bitmap);
        ZVValueRelease(name);
        return false;
    }
    // The results are handed over once nothing can fail any more, so after a failed decode the
    // caller has no bitmap or name to release.
    r_hot_x = hot_x, r_hot_y = hot_y;
    r_name = name;
    r_bitmap = bitmap;
    return true;
}

int32_t ZVImageImport(ZVImage *image, ZVStringRef path, ZVStreamHandle *stream, ZVStreamHandle *mask)
{
    int32_t hot_x = 1, hot_y = 1;
    ZVStringRef name = nullptr;
    ZVImageData *data = nullptr;
    ZVImageBitmap *bitmap = nullptr;
    if (!ZVImageImportStream(stream, mask, hot_x, hot_y, name, data, bitmap))
        return 2;
    // The size argument is false because the rectangle is set below, in one place for both kinds
    // of content.
    bool ok = data != nullptr ? ZVImageInstallCompressed(image, data) : ZVImageSetBitmapConsumed(image, bitmap, false);
    uint32_t w = 0, h = 0;
    if (ok && image->rep != nullptr && image->rep->GetGeometry(w, h))
    {
        image->hot_x = int16_t(hot_x), image->hot_y = int16_t(hot_y);
        if ((image->flags & kZVObjectFlagLockLocation) == 0)
        {
            image->rect.width = uint16_t(w);
            image->rect.height = uint16_t(h);
        }
        if (image->rep->GetFrameCount() > 1)
        {
            // Without an explicit repeat count the image gets -1; one that was set is respected.
            // remaining_repeats is then copied from the result, so this choice has to come first.
            if ((image->flags & kZVImageFlagRepeatCount) == 0)
                image->repeat_count = -1;
            image->animation_due = true;
            image->remaining_repeats = image->repeat_count;
        }
    }
    else
        ok = false;
    // An image that already has a name keeps it. Otherwise the name inside the file is preferred,
    // and the last part of the path is the fallback.
    if (ok && ZVNameIsEmpty(image->name))
    {
        ZVStringRef taken = nullptr;
        if (!ZVStringIsEmpty(name))
            taken = ZVValueRetain(name);
        else if (!ZVStringIsEmpty(path))
        {
            uint32_t length = ZVStringGetLength(path), slash = length;
            // Walks back from the end to just after the last slash. For "/pics/logo.gif" it stops
            // at 6 and takes "logo.gif"; without a slash it takes the whole path, and a path
            // ending in a slash yields an empty string, which sets no name.
            while (slash > 0 && ZVStringGetCharAtIndex(path, slash - 1) != '/')
                slash--;
            ZVStringCopySubstring(path, slash, length - slash, taken);
        }
        ZVNameRef made = nullptr;
        if (!ZVStringIsEmpty(taken) && ZVNameCreate(taken, made))
            ZVObjectSetName(image, made);
        ZVValueRelease(made);
        ZVValueRelease(taken);
    }
    ZVValueRelease(name);
    return ok ? 0 : 2;
}

// Replaces the content and nothing more: unlike ZVImageImport, it drops the hot spot and name it
// decodes and does not touch the rectangle or the repeat settings.
bool ZVImageImportData(ZVImage *image, ZVDataRef bytes)
{
    ZVStreamHandle *stream = ZVMemoryStreamCreate(ZVDataGetBytePointer(bytes), ZVDataGetByteCount(bytes));
    if (stream == nullptr)
        return false;
    ZVImageFormat format = kZVImageFormatUnknown;
    uint32_t bits = 0, width = 0, height = 0;
    bool ok = ZVImageDecoderIdentify(stream, format);
    if (ok && ZVImageFormatToCompression(format, bits))
    {
        // Bytes the image keeps are the value's own; a picture must tell its size.
        ZVDataRef shared = nullptr;
        ok = (format != kZVImageFormatMetafile || ZVImageReadPictureSize(stream, width, height)) &&
             ZVDataCopy(bytes, shared) && ZVImageInstallEncodedData(image, bits, shared);
        ZVValueRelease(shared);
    }
    else if (ok)
    {
        int32_t hot_x = 1, hot_y = 1;
        ZVStringRef name = nullptr;
        ZVImageData *data = nullptr;
        ZVImageBitmap *bitmap = nullptr;
        ok = ZVImageImportStream(stream, nullptr, hot_x, hot_y, name, data, bitmap) &&
             (data != nullptr ? ZVImageInstallCompressed(image, data) : ZVImageSetBitmapConsumed(image, bitmap, false));
        ZVValueRelease(name);
        ZVImageDataFree(data);
        ZVImageBitmapFree(bitmap);
    }
    ZVStreamRelease(stream);
    return ok;
}

// ---- Export ----

bool ZVImageParseExportMetadata(ZVExecContext &ctxt, ZVArrayRef array, ZVImageDensity &r_metadata)
{
    r_metadata.flags = 0;
    r_metadata.density = 0;
    ZVValueRef value = nullptr;
    double density = 0;
    if (array != nullptr && ZVArrayFetchElement(array, false, ZVNameLookupCString("density"), value) &&
        value != nullptr && ZVExecContextConvertToDoubleValue(ctxt, value, density))
    {
        // The flag marks the density as given, so a reader can tell it from the 0 set at the
        // start. A missing or unconvertible value leaves the flag clear, and the answer is still
        // true because the density is optional.
        r_metadata.density = density;
        r_metadata.flags |= 1;
    }
    return true;
}

bool ZVImageExportBitmap(const ZVImageBitmap *bitmap, uint32_t format, bool dither, const ZVImageDensity *metadata,
                         ZVStreamHandle *stream, uint32_t &r_written)
{
    switch (format)
    {
    case kZVImageExportGIF: return ZVGIFEncodeBitmap(bitmap, stream, dither, r_written);
    case kZVImageExportJPEG: return ZVJPEGEncodeBitmap(bitmap, metadata, nullptr, stream, r_written);
    case kZVImageExportPNG: return ZVPNGEncodeBitmap(bitmap, metadata, stream, r_written);
    case kZVImageExportRawIndexed: return ZVRawEncodeBitmapIndexed(bitmap, stream, r_written);
    case kZVImageExportBMP: return ZVBMPEncodeBitmap(bitmap, stream, r_written);
    default:
        // The raw layouts share one encoder, which gets the format code to choose between them. A
        // code matched by nothing above ends at the PPM writer, so an unknown one is not reported
        // as an error.
        if (format >= kZVImageExportARGB && format <= kZVImageExportBGRA)
            return ZVRawEncodeBitmap(bitmap, stream, format, r_written);
        return ZVPPMEncodeBitmap(bitmap, stream, r_written);
    }
}

bool ZVImageExportIndexed(const ZVImageIndexedBitmap *indexed, uint32_t format, const ZVImageDensity *metadata,
                          ZVStreamHandle *stream, uint32_t &r_written)
{
    switch (format)
    {
    case kZVImageExportGIF: return ZVGIFEncodeIndexed(indexed, stream, r_written);
    case kZVImageExportPNG: return ZVPNGEncodeIndexed(indexed, metadata, stream, r_written);
    case kZVImageExportRawIndexed: return ZVRawEncodeIndexed(indexed, stream, r_written);
    default:
    {
        ZVImageBitmap *bitmap = nullptr;
        if (!ZVImageIndexedBitmapToBitmap(indexed, bitmap))
            return false;
        // Formats without a palette writer here are given the expanded colours. Passing false for
        // dither loses nothing: GIF is the one format that uses it, and that was handled above.
        bool ok = ZVImageExportBitmap(bitmap, format, false, metadata, stream, r_written);
        ZVImageBitmapFree(bitmap);
        return ok;
    }
    }
}

bool ZVImageExport(const ZVImageBitmap *bitmap, uint32_t format, const ZVImagePaletteRequest *palette, bool dither,
                   const ZVImageDensity *metadata, ZVStreamHandle *stream, ZVStreamHandle *mask)
{
    uint32_t written = 0;
    bool ok;
    if (palette != nullptr)
    {
        ZVImageIndexedBitmap *indexed = nullptr;
        bool keep = format == kZVImageExportGIF || format == kZVImageExportPNG;
        ok = ZVImageBitmapToIndexed(bitmap, *palette, dither, keep, indexed) &&
             ZVImageExportIndexed(indexed, format, metadata, stream, written);
        ZVImageIndexedBitmapFree(indexed);
    }
    else
        ok = ZVImageExportBitmap(bitmap, format, dither, metadata, stream, written);
    // The mask is made from the original bitmap, not from the palette form, and only after the
    // image was written. A failure to write it fails the whole export, although the image is
    // already in its stream.
    if (ok && mask != nullptr)
        ok = ZVPBMEncodeMask(bitmap, mask, written);
    return ok;
}

bool ZVImageExportWithPalette(const ZVImageBitmap *bitmap, uint32_t format, uint32_t palette_kind,
                              const ZVColor *colours, uint32_t count, bool dither, const ZVImageDensity *metadata,
                              ZVStreamHandle *stream, ZVStreamHandle *mask)
{
    ZVImagePaletteRequest request = {palette_kind, colours, count};
    // A palette kind of 0 stands for no palette, whatever colours and count say. The request
    // borrows the colours and lives on this stack frame, which is enough because the export
    // finishes before returning.
    return ZVImageExport(bitmap, format, palette_kind != 0 ? &request : nullptr, dither, metadata, stream, mask);
}
