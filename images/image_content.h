// What an image shows, from outside: a file, encoded bytes, a bitmap or a stored record put in;
// its current frame lent as a bitmap; its compressed bytes; pictures imported from a stream
// through the decoders; bitmaps exported in one of the export formats.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "graphics/gfx/gfx.h"
#include "images/image_data.h"
#include "images/image_decoder.h"
#include "script/exec_context.h"

class ZVImage;
class ZVStreamHandle;
struct ZVImageBitmap;
struct ZVImageIndexedBitmap;
struct ZVImageDensity;
struct ZVImagePaletteRequest;

// The export format codes.
enum : uint32_t
{
    kZVImageExportGIF = 4,
    kZVImageExportJPEG = 5,
    kZVImageExportPNG = 7,
    kZVImageExportRawFirst = 17,
    kZVImageExportARGB = 18,
    kZVImageExportBGRA = 21,
    kZVImageExportRawIndexed = 26,
    kZVImageExportBMP = 27,
};
// The values of the global paint compression.
enum : uint16_t
{
    kZVPaintCompressionGIF = 4,
    kZVPaintCompressionJPEG = 5,
    kZVPaintCompressionRLE = 6,
    kZVPaintCompressionPNG = 7,
};

bool ZVImageExportFormatIsRaw(uint32_t format);

// ---- Content ----

// Bytes of a file format the image holds itself (copied); the file name is dropped.
bool ZVImageSetStoredData(ZVImage *image, const void *bytes, uint32_t length);
// Run-length when the paint compression asks for it and no alpha is partial, else the bytes of
// a GIF, JPEG or PNG file by the paint compression.
bool ZVImageCompressBitmap(const ZVImageBitmap *bitmap, bool dither, ZVImageData *&r_data);
// Stores the bitmap compressed; with resize the rectangle takes its size unless lockLoc.
bool ZVImageSetBitmap(ZVImage *image, const ZVImageBitmap *bitmap, bool resize);
// The same with a bitmap it uses up (null on return, whatever the result), whose pixel block
// takes its stored form in place: the run-length record, or the code of the paint compression.
bool ZVImageSetBitmapConsumed(ZVImage *image, ZVImageBitmap *&x_bitmap, bool resize);

// The current frame as displayed at the size (the rectangle's without one). The bitmap stays the
// image's until unlocked; one lock at a time.
bool ZVImageLockBitmapAt(ZVImage *image, bool premultiplied_allowed, bool update_transform, const uint32_t *size,
                         ZVImageBitmap *&r_bitmap);
bool ZVImageLockBitmap(ZVImage *image, ZVImageBitmap *&r_bitmap, bool premultiplied_allowed, bool update_transform);
void ZVImageUnlockBitmap(ZVImage *image, ZVImageBitmap *bitmap);
// A bitmap the caller owns.
bool ZVImageCopyBitmap(ZVImage *image, bool premultiplied_allowed, ZVImageBitmap *&r_bitmap);
// The image drawn through the transform into a new premultiplied bitmap of its bounds, or
// scaled to the size when given.
bool ZVImageRenderFrame(ZVGfxImage *image, const ZVGfxAffineTransform &transform, ZVGfxFilterQuality quality,
                        const uint32_t *size, ZVImageBitmap *&r_bitmap);
// The bytes held (shared with the image's text), or the frame as displayed encoded as PNG; nothing for a file.
bool ZVImageGetCompressedData(ZVImage *image, ZVDataRef &r_data);
// Frame 0 at scale 1 (retained), or none.
ZVGfxImage *ZVImageGetDrawableFrame(ZVImage *image);
void ZVImagePreload(ZVImage *image);
void ZVImageSetIconData(ZVImage *image, const void *bytes, uint32_t length);

// ---- Import ----

// The size of a placeable metafile, an enhanced metafile or a PICT at 72 pixels an inch. A
// placeable metafile of 0 units an inch is refused.
bool ZVImageReadPictureSize(ZVStreamHandle *stream, uint32_t &r_width, uint32_t &r_height);
// The compression bits of formats kept as their bytes; false for formats that are decoded.
bool ZVImageFormatToCompression(ZVImageFormat format, uint32_t &r_bits);
// From the position to the end, in a new block (ZVMemoryDeallocate).
bool ZVImageReadStreamBytes(ZVStreamHandle *stream, uint8_t *&r_bytes, uint32_t &r_length);
bool ZVImageDecodeStream(ZVStreamHandle *stream, ZVImageFrame *&r_frames, uint32_t &r_count);
bool ZVImageDecodeBytes(const void *bytes, uint32_t length, ZVImageFrame *&r_frames, uint32_t &r_count);
// Every pixel whose mask pixel is not opaque white becomes transparent; the sizes must agree.
bool ZVImageApplyMaskBitmap(ZVImageBitmap *bitmap, const ZVImageBitmap *mask);
// Either a record of a stored format or the first frame's bitmap; the name is a new reference
// (none on failure).
bool ZVImageImportStream(ZVStreamHandle *stream, ZVStreamHandle *mask, int32_t &r_hot_x, int32_t &r_hot_y,
                         ZVStringRef &r_name, ZVImageData *&r_data, ZVImageBitmap *&r_bitmap);
// The picture of a file's bytes as the image's text: a format the image keeps as bytes shares the
// value, any other is decoded and stored by the paint compression. False, with the image as it
// was, when no format reads them.
bool ZVImageImportData(ZVImage *image, ZVDataRef bytes);
// 0 on success, 2 on failure.
int32_t ZVImageImport(ZVImage *image, ZVStringRef path, ZVStreamHandle *stream, ZVStreamHandle *mask);

// ---- Export ----

// The "density" of the array, when it is a number.
bool ZVImageParseExportMetadata(ZVExecContext &ctxt, ZVArrayRef array, ZVImageDensity &r_metadata);
bool ZVImageExportBitmap(const ZVImageBitmap *bitmap, uint32_t format, bool dither, const ZVImageDensity *metadata,
                         ZVStreamHandle *stream, uint32_t &r_written);
bool ZVImageExportIndexed(const ZVImageIndexedBitmap *indexed, uint32_t format, const ZVImageDensity *metadata,
                          ZVStreamHandle *stream, uint32_t &r_written);
// With a palette request the bitmap is reduced first; the alpha goes to the mask stream as PBM.
bool ZVImageExport(const ZVImageBitmap *bitmap, uint32_t format, const ZVImagePaletteRequest *palette, bool dither,
                   const ZVImageDensity *metadata, ZVStreamHandle *stream, ZVStreamHandle *mask);
// The same with the palette given by kind (1 web-safe, 2 optimal, 3 custom; 0 none).
bool ZVImageExportWithPalette(const ZVImageBitmap *bitmap, uint32_t format, uint32_t palette_kind,
                              const ZVColor *colours, uint32_t count, bool dither, const ZVImageDensity *metadata,
                              ZVStreamHandle *stream, ZVStreamHandle *mask);
