// The PNG codec. libpng reports errors by jumping back to the recovery point each operation
// sets; so the work after a recovery point lives in its own function, everything it allocates
// is held in a record the caller frees afterwards, and no object with a destructor is alive
// across the jump. Sizes are limited before any pixel is allocated: each side through libpng's
// user limits, the pixel count through the bitmap's own maximum.
#include "images/png_codec.h"

#include <png.h>

#include <cmath>
#include <cstring>

#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/stream.h"
#include "graphics/image_bitmap.h"
#include "images/code_over_pixels.h"
#include "display/image_display.h"
#include "objects/stack_file_stream.h"

namespace
{
// Wider or taller images are refused by libpng before their rows are read.
constexpr uint32_t kMaximumSide = 1u << 20;

// A setting of zero or below counts as unset and gives 2.2. Reading corrects towards this value
// and writing records its inverse in gAMA, so both sides must take it from here.
double ScreenGamma() { return ZVScreenGamma > 0 ? ZVScreenGamma : 2.2; }

// Bad input is the normal case for a decoder; it fails quietly, without libpng's messages.
void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// A warning leaves the operation running, while QuietError above jumps out of it.
void QuietWarning(png_structp, png_const_charp) {}

// A length beyond 32 bits is refused before the cast, which would otherwise ask the stream for
// fewer bytes than libpng expects. png_error does not return: it jumps to the recovery point in
// force, so one must be set whenever libpng may read.
void ZVPNGReadCallback(png_structp png, png_bytep bytes, png_size_t length)
{
    ZVStreamHandle *stream = static_cast<ZVStreamHandle *>(png_get_io_ptr(png));
    if (length > UINT32_MAX || ZVIORead(bytes, uint32_t(length), stream) != kZVIOStatusNormal)
        png_error(png, "pnglib read error");
}

// The cursor of a read from memory: bytes moves forward as remaining shrinks. It borrows the
// caller's buffer, and libpng keeps a pointer to it, so it must outlive the reading.
struct MemorySource
{
    const uint8_t *bytes;
    size_t remaining;
};

// Reads no further than the bytes there are.
void ZVPNGMemoryReadCallback(png_structp png, png_bytep bytes, png_size_t length)
{
    MemorySource *source = static_cast<MemorySource *>(png_get_io_ptr(png));
    if (length > source->remaining)
        png_error(png, "pnglib read error");
    // Reached only with enough bytes left, as png_error does not return. With 8 bytes remaining, a
    // request for 8 passes and leaves 0; a further request for 1 then fails.
    memcpy(bytes, source->bytes, length);
    source->bytes += length;
    source->remaining -= length;
}

// What the write callback needs. libpng holds a pointer to it, so it must stay at one address
// until the writing ends.
struct WriteTarget
{
    ZVStreamHandle *stream;
    uint32_t written;
};

void ZVPNGWriteCallback(png_structp png, png_bytep bytes, png_size_t length)
{
    WriteTarget *target = static_cast<WriteTarget *>(png_get_io_ptr(png));
    if (length > UINT32_MAX || ZVIOWrite(bytes, 1, uint32_t(length), target->stream) != kZVIOStatusNormal)
        png_error(png, "pnglib write error");
    // Counted after the write succeeded, so the bytes of a failed call are left out.
    target->written += uint32_t(length);
}

// An empty function is passed instead of null because libpng's default flush would treat the io
// pointer as a C FILE.
void ZVPNGFlushCallback(png_structp) {}

// Decoding and the size query both start here and so share the side limits and the quiet error
// handling. The caller owns the structure and must handle null.
png_structp CreateReadStruct()
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    if (png != nullptr)
        png_set_user_limits(png, kMaximumSide, kMaximumSide);
    return png;
}

// Sets a recovery point of its own, so a broken header comes back as false. That point is dead
// once this function returns, so later libpng calls need a new one. The structures stay with the
// caller in either case.
bool ReadInfo(png_structp png, png_infop info, uint32_t &r_width, uint32_t &r_height, int32_t &r_depth, int32_t &r_type)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    png_uint_32 width, height;
    int depth, type, interlace, compression, filter;
    png_get_IHDR(png, info, &width, &height, &depth, &type, &interlace, &compression, &filter);
    r_width = width, r_height = height, r_depth = depth, r_type = type;
    return true;
}

// What a frame read makes, freed by the caller whether the read got through or not.
struct FrameRead
{
    ZVImageBitmap *bitmap;
    ZVColorTransformRef transform;
};

// Tries the colour sources in order: ICC profile, sRGB, then gAMA with cHRM. A null transform lets
// the next source be tried, and if none gives one, libpng's own gamma correction is set up.
// ReadFrames applies a transform to the finished pixels, so a frame gets one of the two
// corrections and not both.
void SetUpColorManagement(png_structp png, png_infop info, FrameRead &read)
{
    ZVColorSpaceInfo space = {};
    png_charp profile_name;
    int compression;
    png_bytep profile;
    png_uint_32 profile_length;
    if (png_get_valid(png, info, PNG_INFO_iCCP) &&
        png_get_iCCP(png, info, &profile_name, &compression, &profile, &profile_length))
    {
        space.kind = kZVColorSpaceICC;
        // The profile bytes belong to the info structure; they are borrowed here and must not be
        // freed.
        space.profile = profile;
        space.profile_length = profile_length;
        read.transform = ZVDisplayCreateColorTransform(space);
    }
    int intent;
    if (read.transform == nullptr && png_get_valid(png, info, PNG_INFO_sRGB) && png_get_sRGB(png, info, &intent))
    {
        space.kind = kZVColorSpaceSRGB;
        space.intent = intent;
        read.transform = ZVDisplayCreateColorTransform(space);
    }
    // The value for a file without gAMA. With a screen gamma of 2.2 the product is 0.99, so the
    // pixels of such a file pass practically unchanged.
    double gamma = 0.45;
    bool has_gamma = png_get_valid(png, info, PNG_INFO_gAMA) && png_get_gAMA(png, info, &gamma);
    if (read.transform == nullptr && has_gamma && png_get_valid(png, info, PNG_INFO_cHRM) &&
        png_get_cHRM(png, info, &space.white_x, &space.white_y, &space.red_x, &space.red_y, &space.green_x,
                     &space.green_y, &space.blue_x, &space.blue_y))
    {
        space.kind = kZVColorSpaceCalibratedRGB;
        space.gamma = gamma;
        read.transform = ZVDisplayCreateColorTransform(space);
    }
    if (read.transform == nullptr)
        png_set_gamma(png, ScreenGamma(), has_gamma ? gamma : 0.45);
}

// Sets up libpng to deliver four bytes per pixel, blue first and alpha last, whatever the file's
// colour type, and reads the rows straight into the bitmap. The bitmap and transform are put into
// the record as soon as they exist, so the caller can free them after a jump.
bool ReadFrameRows(ZVPNGDecoder *decoder, FrameRead &read)
{
    png_structp png = static_cast<png_structp>(decoder->png);
    png_infop info = static_cast<png_infop>(decoder->info);
    if (setjmp(png_jmpbuf(png)))
        return false;
    if (!ZVImageBitmapCreate(decoder->width, decoder->height, read.bitmap))
        return false;
    ZVImageBitmap *bitmap = read.bitmap;
    // Gives 7 passes for an interlaced image and 1 otherwise. Like the other transformations, it
    // must be requested before png_read_update_info.
    int passes = png_set_interlace_handling(png);
    // Palette and grey images become RGB, with samples of fewer than 8 bits widened to whole
    // bytes.
    if (decoder->colour_type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    else if (decoder->colour_type == PNG_COLOR_TYPE_GRAY || decoder->colour_type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    bool has_tRNS = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (has_tRNS)
    {
        png_set_tRNS_to_alpha(png);
        bitmap->has_transparency = true;
        // A palette's tRNS may give entries partial alpha; the other colour types' tRNS names
        // one fully transparent colour.
        png_bytep alphas;
        int count;
        png_color_16p colour;
        if (decoder->colour_type == PNG_COLOR_TYPE_PALETTE && png_get_tRNS(png, info, &alphas, &count, &colour))
            for (int i = 0; i < count; i++)
                if (alphas[i] != 0 && alphas[i] != 255)
                    bitmap->has_partial_alpha = true;
    }
    // An alpha channel in the file sets both flags without a look at the pixels. An image with
    // neither alpha channel nor tRNS gets an opaque fourth byte, because bitmap rows hold four
    // bytes per pixel.
    if (decoder->colour_type & PNG_COLOR_MASK_ALPHA)
        bitmap->has_transparency = bitmap->has_partial_alpha = true;
    else if (!has_tRNS)
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    if (decoder->bit_depth == 16)
        png_set_strip_16(png);
    png_set_bgr(png);
    SetUpColorManagement(png, info, read);
    png_read_update_info(png, info);
    // Guards the bitmap against rows of another length: a width of 100 must give exactly 400
    // bytes, or png_read_row would write past the row or leave part of it unset. The error jumps
    // to the recovery point above.
    if (png_get_rowbytes(png, info) != size_t(bitmap->width) * 4)
        png_error(png, "unexpected row size");
    // For an interlaced image every pass goes over the same rows, and libpng merges the new pixels
    // into what earlier passes left there, so the rows must not be changed between passes.
    for (int pass = 0; pass < passes; pass++)
        for (uint32_t y = 0; y < bitmap->height; y++)
            png_read_row(png, reinterpret_cast<png_bytep>(ZVImageBitmapRow(bitmap, y)), nullptr);
    // Reads on to the end of the file, so damage after the last row still makes the frame fail.
    png_read_end(png, static_cast<png_infop>(decoder->end_info));
    return true;
}
} // namespace

ZVPNGDecoder::~ZVPNGDecoder()
{
    if (png == nullptr)
        return;
    // Local copies, because libpng clears the pointers through the addresses it is given and the
    // members are untyped.
    png_structp p = static_cast<png_structp>(png);
    png_infop i = static_cast<png_infop>(info), e = static_cast<png_infop>(end_info);
    png_destroy_read_struct(&p, i != nullptr ? &i : nullptr, e != nullptr ? &e : nullptr);
}

bool ZVPNGDecoder::ReadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y,
                              ZVStringRef &r_name, uint32_t &r_frame_count)
{
    png_structp p = CreateReadStruct();
    if (p == nullptr)
        return false;
    // Stored in the members before the next step can fail, so the destructor frees the structures
    // after any early return.
    png = p;
    info = png_create_info_struct(p);
    end_info = png_create_info_struct(p);
    if (info == nullptr || end_info == nullptr)
        return false;
    png_set_read_fn(p, stream, ZVPNGReadCallback);
    uint32_t w, h;
    if (!ReadInfo(p, static_cast<png_infop>(info), w, h, bit_depth, colour_type))
        return false;
    // The pixel count is refused here, before anything is allocated for it.
    if (!ZVImageBitmapSizeIsAcceptable(w, h))
        return false;
    r_width = w, r_height = h, r_hot_x = 0, r_hot_y = 0;
    r_name = ZVValueRetain(ZVEmptyString);
    r_frame_count = 1;
    return true;
}

bool ZVPNGDecoder::ReadFrames(ZVImageFrame *&r_frames, uint32_t &r_count)
{
    // The width, height, bit depth and colour type that ReadFrameRows relies on come from the
    // header.
    if (!ZVImageDecoderEnsureHeader(this))
        return false;
    ZVImageFrame *frame;
    if (!ZVMemoryNewArray(1, frame))
        return false;
    FrameRead read = {nullptr, nullptr};
    bool done = ReadFrameRows(this, read);
    if (done && read.transform != nullptr)
        ZVDisplayTransformImageColors(read.transform, read.bitmap);
    ZVDisplayDestroyColorTransform(read.transform);
    // The bitmap may be missing or partly filled at this point. Nothing has been handed out yet,
    // so both it and the frame array are released here.
    if (!done)
    {
        ZVImageBitmapFree(read.bitmap);
        ZVMemoryDeleteArray(frame);
        return false;
    }
    frame->bitmap = read.bitmap;
    r_frames = frame;
    r_count = 1;
    return true;
}

bool ZVPNGGetSizeFromMemory(const uint8_t *bytes, uint32_t length, int16_t &r_width, int16_t &r_height)
{
    png_structp png = CreateReadStruct();
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    // Lives on this stack frame, which is enough because the read structure is destroyed before
    // the function returns.
    MemorySource source = {bytes, length};
    png_set_read_fn(png, &source, ZVPNGMemoryReadCallback);
    uint32_t width = 0, height = 0;
    int32_t depth, type;
    bool read = info != nullptr && ReadInfo(png, info, width, height, depth, type);
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    // The size is given in 16 bits; a larger one would come out wrapped.
    if (!read || width > INT16_MAX || height > INT16_MAX)
        return false;
    r_width = int16_t(width);
    r_height = int16_t(height);
    return true;
}

// ---- Writers ------------------------------------------------------------------------------------

namespace
{
// Everything a write allocates. A jump out of libpng skips the rest of the writer, so the palette
// and alpha arrays are kept here, where EndWrite finds them.
struct WriteState
{
    png_structp png;
    png_infop info;
    WriteTarget target;
    png_colorp plte;
    png_bytep trns;
};

bool BeginWrite(WriteState &state, ZVStreamHandle *stream)
{
    // Clears all pointers first, so EndWrite can run even when the structures were made only in
    // part.
    state = {};
    state.target.stream = stream;
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    if (state.png == nullptr)
        return false;
    state.info = png_create_info_struct(state.png);
    return state.info != nullptr;
}

void EndWrite(WriteState &state)
{
    if (state.png != nullptr)
        png_destroy_write_struct(&state.png, state.info != nullptr ? &state.info : nullptr);
    ZVMemoryDeleteArray(state.plte);
    ZVMemoryDeleteArray(state.trns);
}

void SetHeaderChunks(WriteState &state, uint32_t width, uint32_t height, int type, const ZVImageDensity *density)
{
    png_set_write_fn(state.png, &state.target, ZVPNGWriteCallback, ZVPNGFlushCallback);
    png_set_IHDR(state.png, state.info, width, height, 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Records the inverse of the screen gamma: 2.2 gives about 0.4545.
    png_set_gAMA(state.png, state.info, 1.0 / ScreenGamma());
    if (density != nullptr && (density->flags & 1) != 0 && density->density > 0)
    {
        // Dots per inch become dots per metre, with the fraction dropped: 300 / 0.0254 is 11811.02
        // and is stored as 11811. Values beyond 32 bits are held at the maximum, since casting
        // them would be undefined.
        double per_metre = std::trunc(density->density / 0.0254);
        png_uint_32 value = per_metre < double(UINT32_MAX) ? png_uint_32(per_metre) : UINT32_MAX;
        png_set_pHYs(state.png, state.info, value, value, PNG_RESOLUTION_METER);
    }
}

bool WriteTrueColour(WriteState &state, const ZVImageBitmap *bitmap, const ZVImageDensity *density,
                     ZVImageRowWatcher *watcher)
{
    if (setjmp(png_jmpbuf(state.png)))
        return false;
    bool alpha = bitmap->has_transparency != 0;
    SetHeaderChunks(state, bitmap->width, bitmap->height, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                    density);
    png_write_info(state.png, state.info);
    // Bitmap rows have four bytes per pixel even without transparency; the filler setting makes
    // libpng skip the fourth. It comes after png_write_info, which has already described the file
    // as plain RGB.
    if (!alpha)
        png_set_filler(state.png, 0, PNG_FILLER_AFTER);
    png_set_bgr(state.png);
    for (uint32_t y = 0; y < bitmap->height; y++)
    {
        if (watcher != nullptr)
            watcher->WillReadRow(y);
        png_write_row(state.png, reinterpret_cast<png_const_bytep>(ZVImageBitmapRow(bitmap, y)));
    }
    // The height, one past the last row index, tells the watcher that all rows have been read.
    if (watcher != nullptr)
        watcher->WillReadRow(bitmap->height);
    png_write_end(state.png, state.info);
    return true;
}

bool WriteIndexed(WriteState &state, const ZVImageIndexedBitmap *indexed, const ZVImageDensity *density)
{
    if (setjmp(png_jmpbuf(state.png)))
        return false;
    SetHeaderChunks(state, indexed->width, indexed->height, PNG_COLOR_TYPE_PALETTE, density);
    if (!ZVMemoryNewArray(indexed->colour_count, state.plte))
        return false;
    for (uint32_t i = 0; i < indexed->colour_count; i++)
    {
        // Palette components have 16 bits and the high byte is kept: 0x80FF becomes 128.
        state.plte[i].red = png_byte(indexed->palette[i].red >> 8);
        state.plte[i].green = png_byte(indexed->palette[i].green >> 8);
        state.plte[i].blue = png_byte(indexed->palette[i].blue >> 8);
    }
    png_set_PLTE(state.png, state.info, state.plte, int(indexed->colour_count));
    // An index at or beyond the colour count means that no entry is transparent, and no tRNS is
    // written. Otherwise all entries are opaque (255) except the one set to 0.
    if (indexed->transparent_index < indexed->colour_count)
    {
        if (!ZVMemoryNewArray(indexed->colour_count, state.trns))
            return false;
        memset(state.trns, 255, indexed->colour_count);
        state.trns[indexed->transparent_index] = 0;
        png_set_tRNS(state.png, state.info, state.trns, int(indexed->colour_count), nullptr);
    }
    png_write_info(state.png, state.info);
    for (uint32_t y = 0; y < indexed->height; y++)
        png_write_row(state.png, indexed->pixels + size_t(y) * indexed->stride);
    png_write_end(state.png, state.info);
    return true;
}

// Makes the write structures, runs the writer and frees them; the byte count only on success.
template <typename Writer> bool RunWriter(ZVStreamHandle *stream, uint32_t &r_bytes_written, Writer writer)
{
    // Lives here, outside the function that sets the recovery point, so its contents are still
    // valid after a jump. EndWrite runs whether or not BeginWrite got through.
    WriteState state;
    bool written = BeginWrite(state, stream) && writer(state);
    EndWrite(state);
    if (written)
        r_bytes_written = state.target.written;
    return written;
}

// An index past the palette would be written into a file no reader accepts.
bool IndexesFitPalette(const ZVImageIndexedBitmap *indexed)
{
    if (indexed->colour_count == 0 || indexed->colour_count > 256)
        return false;
    for (uint32_t y = 0; y < indexed->height; y++)
    {
        const uint8_t *row = indexed->pixels + size_t(y) * indexed->stride;
        for (uint32_t x = 0; x < indexed->width; x++)
            if (row[x] >= indexed->colour_count)
                return false;
    }
    return true;
}
} // namespace

bool ZVPNGEncodeIndexed(const ZVImageIndexedBitmap *indexed, const ZVImageDensity *density, ZVStreamHandle *stream,
                        uint32_t &r_bytes_written)
{
    // The indexes are checked before the writer starts, so a refused image puts nothing into the
    // stream.
    return IndexesFitPalette(indexed) &&
           RunWriter(stream, r_bytes_written, [&](WriteState &state) { return WriteIndexed(state, indexed, density); });
}

bool ZVPNGEncodeBitmap(const ZVImageBitmap *bitmap, const ZVImageDensity *density, ZVStreamHandle *stream,
                       uint32_t &r_bytes_written)
{
    ZVImageIndexedBitmap *indexed;
    // Once the image has been reduced, a failed palette write is final: there is no second attempt
    // in true colour, as the stream may already hold part of a file.
    if (ZVImageBitmapReduceExact(bitmap, indexed))
    {
        bool written = ZVPNGEncodeIndexed(indexed, density, stream, r_bytes_written);
        ZVImageIndexedBitmapFree(indexed);
        return written;
    }
    return ZVPNGEncodeTrueColour(bitmap, density, nullptr, stream, r_bytes_written);
}

bool ZVPNGEncodeTrueColour(const ZVImageBitmap *bitmap, const ZVImageDensity *density, ZVImageRowWatcher *watcher,
                           ZVStreamHandle *stream, uint32_t &r_bytes_written)
{
    return RunWriter(stream, r_bytes_written,
                     [&](WriteState &state) { return WriteTrueColour(state, bitmap, density, watcher); });
}
