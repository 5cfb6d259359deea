// Images: reference-counted pictures of a fixed size over a bitmap, made from the engine's
// rasters (copied, wrapped or adopted) or over a context's own pixels. Counts are atomic so an
// image may be retained and released on any thread.
#include "graphics/gfx/gfx_internal.h"

#include "foundation/memory.h"

#include <cstring>

namespace
{
// Turns the raster into a bitmap by the given mode, then builds an image over it. r_image is
// written only on success.
bool ImageFromRaster(const ZVGfxRaster &raster, ZVGfxRasterMode mode, ZVGfxImage *&r_image)
{
    ZVGfxBitmap bitmap;
    if (!ZVGfxRasterToBitmap(raster, mode, bitmap))
        return false;
    ZVGfxImage *image;
    if (!ZVGfxImageCreateWithBitmap(bitmap, image))
    {
        ZVGfxBitmapDestroy(bitmap);
        return false;
    }
    // The image holds its own share by now, so the local hold is dropped here just as on the
    // failure path.
    ZVGfxBitmapDestroy(bitmap);
    r_image = image;
    return true;
}

// Pixels written by Cairo are in memory once the surface is flushed.
const uint8_t *PixelsOf(ZVGfxImage *image)
{
    cairo_surface_flush(image->bitmap.surface);
    return image->bitmap.pixels;
}
} // namespace

bool ZVGfxImageCreateWithBitmap(const ZVGfxBitmap &bitmap, ZVGfxImage *&r_image)
{
    ZVGfxImage *image;
    if (!ZVMemoryNew(image))
        return false;
    // Sharing leaves the caller's hold in place: the caller still destroys its own bitmap, and the
    // last release destroys this one.
    image->bitmap = ZVGfxBitmapShare(bitmap);
    image->valid = true;
    // The creator owns this first reference and gives it up through ZVGfxImageRelease.
    image->references = 1;
    r_image = image;
    return true;
}

bool ZVGfxImageCreateWithRaster(const ZVGfxRaster &raster, ZVGfxImage *&r_image)
{
    return ImageFromRaster(raster, kZVGfxRasterModeCopy, r_image);
}

bool ZVGfxImageCreateWithRasterNoCopy(const ZVGfxRaster &raster, ZVGfxImage *&r_image)
{
    return ImageFromRaster(raster, kZVGfxRasterModeWrap, r_image);
}

bool ZVGfxImageCreateWithRasterAndRelease(const ZVGfxRaster &raster, ZVGfxImage *&r_image)
{
    return ImageFromRaster(raster, kZVGfxRasterModeAdopt, r_image);
}

ZVGfxImage *ZVGfxImageRetain(ZVGfxImage *image)
{
    // Relaxed order is enough because the caller already holds a reference, so the count cannot
    // reach zero meanwhile.
    if (image != nullptr)
        __atomic_add_fetch(&image->references, 1, __ATOMIC_RELAXED);
    return image;
}

void ZVGfxImageRelease(ZVGfxImage *image)
{
    // The acquire-release order makes other threads' earlier writes to the image visible to the
    // thread that drops the last reference, before it destroys anything.
    if (image == nullptr || __atomic_sub_fetch(&image->references, 1, __ATOMIC_ACQ_REL) != 0)
        return;
    ZVGfxBitmapDestroy(image->bitmap);
    ZVMemoryDelete(image);
}

bool ZVGfxImageIsValid(ZVGfxImage *image) { return image != nullptr && image->valid; }

uint32_t ZVGfxImageGetWidth(ZVGfxImage *image) { return ZVGfxImageIsValid(image) ? image->bitmap.width : 0; }
uint32_t ZVGfxImageGetHeight(ZVGfxImage *image) { return ZVGfxImageIsValid(image) ? image->bitmap.height : 0; }

ZVGfxPoint ZVGfxImageGetSize(ZVGfxImage *image)
{
    if (!ZVGfxImageIsValid(image))
        return {0, 0};
    return {float(image->bitmap.width), float(image->bitmap.height)};
}

bool ZVGfxImageIsOpaque(ZVGfxImage *image) { return ZVGfxImageIsValid(image) && image->bitmap.opaque; }

bool ZVGfxImageHasPartialTransparency(ZVGfxImage *image)
{
    if (!ZVGfxImageIsValid(image) || image->bitmap.opaque)
        return false;
    // Alpha-only bitmaps report true without a scan, even if each value is 0 or 255.
    if (image->bitmap.alpha8)
        return true;
    const uint8_t *pixels = PixelsOf(image);
    for (uint32_t y = 0; y < image->bitmap.height; y++)
    {
        const uint8_t *row = pixels + size_t(y) * image->bitmap.stride;
        for (uint32_t x = 0; x < image->bitmap.width; x++)
        {
            uint32_t pixel;
            memcpy(&pixel, row + 4 * x, 4);
            uint32_t alpha = pixel >> 24;
            // Clear and solid pixels do not count. A pixel of 0x80404040 has alpha 128 and ends
            // the scan at once.
            if (alpha != 0 && alpha != 255)
                return true;
        }
    }
    return false;
}

bool ZVGfxImageLockRaster(ZVGfxImage *image, ZVGfxRaster &r_raster)
{
    if (!ZVGfxImageIsValid(image))
        return false;
    const ZVGfxBitmap &bitmap = image->bitmap;
    // alpha8 is tested first, so it decides the format even when opaque is also set.
    ZVGfxRasterFormat format = bitmap.alpha8   ? kZVGfxRasterFormatA8
                               : bitmap.opaque ? kZVGfxRasterFormatXRGB
                                               : kZVGfxRasterFormatPremultipliedARGB;
    // The raster points straight at the image's pixels and takes no reference, so the caller must
    // keep the image alive while using it.
    r_raster = {format, bitmap.width, bitmap.height, bitmap.stride, const_cast<uint8_t *>(PixelsOf(image))};
    return true;
}

bool ZVGfxImageGetPixel(ZVGfxImage *image, uint32_t x, uint32_t y, uint32_t &r_value)
{
    // The coordinates are unsigned, so these two tests cover the whole range. On failure r_value
    // is left untouched.
    if (!ZVGfxImageIsValid(image) || x >= image->bitmap.width || y >= image->bitmap.height)
        return false;
    const uint8_t *row = PixelsOf(image) + size_t(y) * image->bitmap.stride;
    if (image->bitmap.alpha8)
    {
        // Alpha-only pixels take one byte and others four: x = 3 reads byte 3 here, but bytes 12
        // to 15 below.
        r_value = row[x];
        return true;
    }
    memcpy(&r_value, row + 4 * x, 4);
    return true;
}
