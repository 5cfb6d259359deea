// The GIF codec. giflib 5 frees its handle itself when the file is closed, whether the close
// succeeds or not, so a handle is never freed after its close.
#include "images/gif_codec.h"

#include <gif_lib.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "foundation/foundation.h"
#include "system/stream.h"
#include "graphics/image_bitmap.h"
#include "images/code_over_pixels.h"
#include "images/image_quantize.h"

namespace
{
int ZVGIFReadCallback(GifFileType *gif, GifByteType *bytes, int count)
{
    ZVGIFLoader *loader = static_cast<ZVGIFLoader *>(gif->UserData);
    if (count <= 0 || ZVStreamReadExact(bytes, uint32_t(count), loader->stream) != kZVStreamStatusNormal)
        return 0;
    return count;
}

struct WriteTarget
{
    ZVStreamHandle *stream;
    uint32_t written;
};

int ZVGIFWriteCallback(GifFileType *gif, const GifByteType *bytes, int count)
{
    WriteTarget *target = static_cast<WriteTarget *>(gif->UserData);
    if (count < 0 || ZVStreamWrite(bytes, 1, uint32_t(count), target->stream) != kZVStreamStatusNormal)
        return 0;
    target->written += uint32_t(count);
    return count;
}

bool RectangleFits(const ZVImageBitmap *canvas, int32_t x, int32_t y, uint32_t width, uint32_t height)
{
    return x >= 0 && y >= 0 && uint64_t(x) + width <= canvas->width && uint64_t(y) + height <= canvas->height;
}

void ZVGIFClearRect(ZVImageBitmap *canvas, const ZVRectangle &rect, uint32_t pixel)
{
    if (!RectangleFits(canvas, rect.x, rect.y, rect.width, rect.height))
        return;
    for (uint32_t y = 0; y < rect.height; y++)
    {
        uint32_t *row = ZVImageBitmapRow(canvas, uint32_t(rect.y) + y) + rect.x;
        for (uint32_t x = 0; x < rect.width; x++)
            row[x] = pixel;
    }
}

void ZVGIFRestoreRect(ZVImageBitmap *canvas, const ZVImageBitmap *saved, int32_t x, int32_t y)
{
    if (!RectangleFits(canvas, x, y, saved->width, saved->height))
        return;
    for (uint32_t row = 0; row < saved->height; row++)
        memcpy(ZVImageBitmapRow(canvas, uint32_t(y) + row) + x, ZVImageBitmapRow(saved, row), size_t(saved->width) * 4);
}

uint32_t ZVGIFColorToPixel(const GifColorType &colour)
{
    return ZVPixelCompose(255, colour.Red, colour.Green, colour.Blue);
}

// Draws one row of an image's indexes at its row y of the canvas, which it fits.
void ZVGIFDrawRow(ZVImageBitmap *canvas, const GifImageDesc &desc, uint32_t y, const GifByteType *indexes,
                  const ColorMapObject *map, int transparent, bool keep)
{
    int colours = map != nullptr ? map->ColorCount : 0;
    uint32_t *row = ZVImageBitmapRow(canvas, uint32_t(desc.Top) + y) + desc.Left;
    for (int x = 0; x < desc.Width; x++)
    {
        int c = indexes[x];
        if (keep && c == transparent)
            continue;
        row[x] = c == transparent || c >= colours ? 0 : ZVGIFColorToPixel(map->Colors[c]);
    }
}

ZVRectangle RectangleOf(const GifImageDesc &desc)
{
    return {int16_t(desc.Left), int16_t(desc.Top), uint16_t(desc.Width), uint16_t(desc.Height)};
}

bool SameRectangle(const ZVRectangle &a, const ZVRectangle &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Reads the records after the screen descriptor as giflib's whole read does, failing where it
// fails, but decodes each image a row at a time into one row: begin is told of each image once
// its descriptor is read, with its extensions moved to it, and row of each of its rows in the
// order they are stored (an interlaced image's in its four passes). Only the file's records and
// one row are held, never an image's indexes.
template <typename Begin, typename Row> bool ReadImages(GifFileType *gif, Begin begin, Row row)
{
    static const int kPassStart[] = {0, 4, 2, 1}, kPassStep[] = {8, 8, 4, 2};
    GifByteType *line = nullptr;
    uint32_t room = 0;
    bool ok = true;
    for (GifRecordType type = UNDEFINED_RECORD_TYPE; ok && type != TERMINATE_RECORD_TYPE;)
    {
        ok = DGifGetRecordType(gif, &type) == GIF_OK;
        if (ok && type == IMAGE_DESC_RECORD_TYPE)
        {
            ok = DGifGetImageDesc(gif) == GIF_OK;
            if (!ok)
                break;
            SavedImage &image = gif->SavedImages[gif->ImageCount - 1];
            int width = image.ImageDesc.Width, height = image.ImageDesc.Height;
            image.ExtensionBlocks = gif->ExtensionBlocks;
            image.ExtensionBlockCount = gif->ExtensionBlockCount;
            gif->ExtensionBlocks = nullptr;
            gif->ExtensionBlockCount = 0;
            ok = width > 0 && height > 0 && width <= INT_MAX / height && begin(gif->ImageCount - 1) &&
                 (uint32_t(width) <= room || ZVMemoryResizeArray(uint32_t(width), line, room));
            bool interlaced = image.ImageDesc.Interlace;
            for (int pass = 0; ok && pass < (interlaced ? 4 : 1); pass++)
            {
                int first = interlaced ? kPassStart[pass] : 0, step = interlaced ? kPassStep[pass] : 1;
                for (int y = first; ok && y < height; y += step)
                {
                    ok = DGifGetLine(gif, line, width) == GIF_OK;
                    if (ok)
                        row(image, uint32_t(y), line);
                }
            }
        }
        else if (ok && type == EXTENSION_RECORD_TYPE)
        {
            int function;
            GifByteType *data;
            ok = DGifGetExtension(gif, &function, &data) == GIF_OK &&
                 (data == nullptr || GifAddExtensionBlock(&gif->ExtensionBlockCount, &gif->ExtensionBlocks, function,
                                                          data[0], &data[1]) == GIF_OK);
            while (ok && data != nullptr)
                ok = DGifGetExtensionNext(gif, &data) == GIF_OK &&
                     (data == nullptr || GifAddExtensionBlock(&gif->ExtensionBlockCount, &gif->ExtensionBlocks,
                                                              CONTINUE_EXT_FUNC_CODE, data[0], &data[1]) == GIF_OK);
        }
    }
    ZVMemoryDeleteArray(line);
    return ok && gif->ImageCount > 0;
}

// Whether the frames read so far stay within the count and, together, the pixels of the
// limits: each frame is a bitmap the size of the screen.
bool FramesWithinLimits(const GifFileType *gif)
{
    return uint32_t(gif->ImageCount) <= kZVGIFMaximumFrames &&
           uint64_t(gif->ImageCount) * uint64_t(gif->SWidth) * uint64_t(gif->SHeight) <= kZVImageBitmapMaximumPixels;
}

// The frames as they are shown, each the canvas once its image is drawn. A frame is copied from
// the canvas when the next image begins; the last takes the canvas itself, so a single frame
// costs its bitmap and no copy.
struct Composition
{
    ZVImageBitmap *canvas = nullptr;
    ZVImageBitmap *saved = nullptr;
    ZVRectangle saved_rect = {0, 0, 0, 0};
    ZVImageFrame *frames = nullptr;
    uint32_t count = 0, room = 0;
    ZVRectangle previous = {0, 0, 0, 0};
    int previous_disposal = 0;
    bool keep = false;
    // The image being drawn.
    const ColorMapObject *map = nullptr;
    int transparent = NO_TRANSPARENT_COLOR;
    bool fits = false;
};

bool FinishFrame(Composition &state, bool last)
{
    ZVImageBitmap *copy;
    if (last)
    {
        copy = state.canvas;
        state.canvas = nullptr;
    }
    else if (!ZVImageBitmapDuplicate(state.canvas, copy))
        return false;
    ZVImageBitmapCheckTransparency(copy);
    state.frames[state.count - 1].bitmap = copy;
    return true;
}

bool BeginFrame(GifFileType *gif, int i, Composition &state)
{
    if (!FramesWithinLimits(gif) || (state.count > 0 && !FinishFrame(state, false)))
        return false;
    if (state.count == state.room &&
        !ZVMemoryResizeArray(state.room == 0 ? 4 : 2 * state.room, state.frames, state.room))
        return false;
    const SavedImage &image = gif->SavedImages[i];
    if (state.previous_disposal == DISPOSE_DO_NOT)
        state.keep = true;
    else if (state.previous_disposal == DISPOSE_BACKGROUND)
        ZVGIFClearRect(state.canvas, state.previous, 0);
    else if (state.previous_disposal == DISPOSE_PREVIOUS)
    {
        if (state.saved != nullptr)
            ZVGIFRestoreRect(state.canvas, state.saved, state.saved_rect.x, state.saved_rect.y);
    }
    else
        state.keep = false;
    ZVRectangle rect = RectangleOf(image.ImageDesc);
    GraphicsControlBlock control = {0, false, 0, NO_TRANSPARENT_COLOR};
    if (DGifSavedExtensionToGCB(gif, i, &control) != GIF_OK)
        control = {0, false, 0, NO_TRANSPARENT_COLOR};
    const GifImageDesc &desc = image.ImageDesc;
    state.fits = RectangleFits(state.canvas, desc.Left, desc.Top, uint32_t(desc.Width), uint32_t(desc.Height));
    if (control.DisposalMode == DISPOSE_PREVIOUS &&
        RectangleFits(state.canvas, rect.x, rect.y, rect.width, rect.height) && rect.width > 0 && rect.height > 0)
    {
        bool reuse = state.saved != nullptr && state.previous_disposal == DISPOSE_PREVIOUS &&
                     SameRectangle(state.previous, rect);
        if (!reuse)
        {
            ZVImageBitmapFree(state.saved);
            state.saved = nullptr;
            if (!ZVImageBitmapCopyOut(state.canvas, rect, state.saved))
                return false;
            state.saved_rect = rect;
        }
    }
    state.map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
    state.transparent = control.TransparentColor;
    ZVImageFrame &frame = state.frames[state.count++];
    frame.bitmap = nullptr;
    frame.duration = uint32_t(control.DelayTime > 0 ? control.DelayTime : 0) * 10;
    frame.x_scale = frame.y_scale = 1.0f;
    state.previous = rect;
    state.previous_disposal = control.DisposalMode;
    return true;
}

bool Compose(GifFileType *gif, Composition &state)
{
    if (!ZVImageBitmapCreate(uint32_t(gif->SWidth), uint32_t(gif->SHeight), state.canvas))
        return false;
    ZVImageBitmapFill(state.canvas, 0);
    return ReadImages(
               gif, [&](int i) { return BeginFrame(gif, i, state); },
               [&](const SavedImage &image, uint32_t y, const GifByteType *indexes) {
                   if (state.fits)
                       ZVGIFDrawRow(state.canvas, image.ImageDesc, y, indexes, state.map, state.transparent,
                                    state.keep);
               }) &&
           FinishFrame(state, true);
}
} // namespace

ZVGIFLoader::~ZVGIFLoader()
{
    int error;
    if (gif != nullptr)
        DGifCloseFile(static_cast<GifFileType *>(gif), &error);
}

namespace
{
// Walks the blocks after the screen descriptor, where the stream stands once the header is read,
// and answers whether every frame and all of them together fit the bitmap limit (giflib holds
// each frame's pixels at the size its descriptor claims before it reads a byte of them), and
// whether as many frames of the screen's size would (FramesWithinLimits, before a canvas is made
// for them). The stream goes back where it stood; one that cannot tell its place is not walked.
bool FramesFitTheLimit(ZVStreamHandle *stream, const GifFileType *gif)
{
    int64_t start = ZVStreamTell(stream);
    if (start < 0)
        return true;
    auto byte = [stream](uint8_t &r_byte) { return ZVStreamReadExact(&r_byte, 1, stream) == kZVStreamStatusNormal; };
    auto skip_sub_blocks = [&]() {
        for (uint8_t size; byte(size);)
            if (size == 0 || ZVStreamSeekRelative(stream, size) != kZVStreamStatusNormal)
                return size == 0;
        return false;
    };
    uint64_t total = 0, images = 0, screen = uint64_t(gif->SWidth) * uint64_t(gif->SHeight);
    bool fits = true;
    for (uint8_t kind; fits && byte(kind);)
    {
        uint8_t label, code, descriptor[9];
        if (kind == 0x21 && byte(label) && skip_sub_blocks())
            continue;
        if (kind != 0x2C || ZVStreamReadExact(descriptor, 9, stream) != kZVStreamStatusNormal)
            break;
        uint64_t pixels = uint64_t(descriptor[4] | descriptor[5] << 8) * uint64_t(descriptor[6] | descriptor[7] << 8);
        total += pixels;
        images += 1;
        fits = pixels <= kZVImageBitmapMaximumPixels && total <= kZVImageBitmapMaximumPixels &&
               images <= kZVGIFMaximumFrames && images * screen <= kZVImageBitmapMaximumPixels;
        if ((descriptor[8] & 0x80) != 0 &&
            ZVStreamSeekRelative(stream, 3 << ((descriptor[8] & 7) + 1)) != kZVStreamStatusNormal)
            break;
        if (!byte(code) || !skip_sub_blocks())
            break;
    }
    ZVStreamSeek(stream, start);
    return fits;
}
} // namespace

bool ZVGIFLoader::GetFrameCount(uint32_t &r_count)
{
    if (walked)
    {
        r_count = counted;
        return ok;
    }
    if (frames_read || !ZVImageDecoderEnsureHeader(this) || start < 0)
    {
        if (!ZVImageDecoderEnsureFrames(this))
            return false;
        r_count = frame_count;
        return true;
    }
    // Every image is decoded, as the frames would be, but none is kept; the frames, should they
    // be asked for after, are read from the start again.
    GifFileType *file = static_cast<GifFileType *>(gif);
    walked = true;
    if (!FramesFitTheLimit(stream, file) ||
        !ReadImages(file, [file](int) { return FramesWithinLimits(file); }, [](const SavedImage &, uint32_t, const GifByteType *) {}))
    {
        ok = false;
        return false;
    }
    counted = r_count = uint32_t(file->ImageCount);
    return true;
}

bool ZVGIFLoader::ReadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y,
                             ZVStringRef &r_name, uint32_t &r_frame_count)
{
    if (gif == nullptr)
        start = ZVStreamTell(stream);
    int error;
    GifFileType *file = DGifOpen(this, ZVGIFReadCallback, &error);
    if (file == nullptr)
        return false;
    gif = file;
    if (file->SWidth <= 0 || file->SHeight <= 0 ||
        !ZVImageBitmapSizeIsAcceptable(uint32_t(file->SWidth), uint32_t(file->SHeight)))
        return false;
    r_width = uint32_t(file->SWidth);
    r_height = uint32_t(file->SHeight);
    r_hot_x = r_hot_y = 0;
    r_name = ZVValueRetain(ZVEmptyString);
    r_frame_count = uint32_t(file->ImageCount);
    return true;
}

bool ZVGIFLoader::ReadFrames(ZVImageFrame *&r_frames, uint32_t &r_count)
{
    if (!ZVImageDecoderEnsureHeader(this))
        return false;
    if (walked)
    {
        // The images were walked for their count: the file is opened anew where it began.
        int error;
        DGifCloseFile(static_cast<GifFileType *>(gif), &error);
        gif = nullptr;
        uint32_t w, h, n;
        int32_t x, y;
        ZVStringRef name = nullptr;
        bool reopened = ZVStreamSeek(stream, start) == kZVStreamStatusNormal && ReadHeader(w, h, x, y, name, n);
        ZVValueRelease(name);
        walked = false;
        if (!reopened)
            return false;
    }
    GifFileType *file = static_cast<GifFileType *>(gif);
    if (!FramesFitTheLimit(stream, file))
        return false;
    Composition state;
    bool composed = Compose(file, state);
    ZVImageBitmapFree(state.canvas);
    ZVImageBitmapFree(state.saved);
    if (!composed)
    {
        ZVImageFramesFree(state.frames, state.count);
        return false;
    }
    r_frames = state.frames;
    r_count = state.count;
    return true;
}

bool ZVGIFEncodeBitmap(const ZVImageBitmap *bitmap, ZVStreamHandle *stream, bool dither, uint32_t &r_bytes_written)
{
    ZVImageIndexedBitmap *indexed;
    if (!ZVImageBitmapReduce(bitmap, dither, indexed))
        return false;
    bool written = ZVGIFEncodeIndexed(indexed, stream, r_bytes_written);
    ZVImageIndexedBitmapFree(indexed);
    return written;
}

namespace
{
bool WriteGIF(GifFileType *gif, const ZVImageIndexedBitmap *indexed, ColorMapObject *map, ZVImageRowWatcher *watcher)
{
    bool transparent = indexed->transparent_index < indexed->colour_count;
    EGifSetGifVersion(gif, transparent);
    if (EGifPutScreenDesc(gif, int(indexed->width), int(indexed->height), map->BitsPerPixel, 0, map) != GIF_OK)
        return false;
    if (transparent)
    {
        GraphicsControlBlock control = {DISPOSAL_UNSPECIFIED, false, 0, int(indexed->transparent_index)};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK)
            return false;
    }
    if (EGifPutImageDesc(gif, 0, 0, int(indexed->width), int(indexed->height), false, nullptr) != GIF_OK)
        return false;
    for (uint32_t y = 0; y < indexed->height; y++)
    {
        if (watcher != nullptr)
            watcher->WillReadRow(y);
        if (EGifPutLine(gif, indexed->pixels + size_t(y) * indexed->stride, int(indexed->width)) != GIF_OK)
            return false;
    }
    if (watcher != nullptr)
        watcher->WillReadRow(indexed->height);
    return true;
}
} // namespace

bool ZVGIFEncodeIndexed(const ZVImageIndexedBitmap *indexed, ZVStreamHandle *stream, uint32_t &r_bytes_written)
{
    return ZVGIFEncodeIndexed(indexed, nullptr, stream, r_bytes_written);
}

bool ZVGIFEncodeIndexed(const ZVImageIndexedBitmap *indexed, ZVImageRowWatcher *watcher, ZVStreamHandle *stream,
                        uint32_t &r_bytes_written)
{
    if (indexed->colour_count == 0 || indexed->colour_count > 256 || indexed->width == 0 || indexed->height == 0 ||
        indexed->width > 0xFFFF || indexed->height > 0xFFFF)
        return false;
    int bits = GifBitSize(int(indexed->colour_count));
    ColorMapObject *map = GifMakeMapObject(1 << bits, nullptr);
    if (map == nullptr)
        return false;
    for (uint32_t i = 0; i < uint32_t(map->ColorCount); i++)
    {
        GifColorType &entry = map->Colors[i];
        entry = {0, 0, 0};
        if (i < indexed->colour_count)
            entry = {uint8_t(indexed->palette[i].red), uint8_t(indexed->palette[i].green),
                     uint8_t(indexed->palette[i].blue)};
        if (i == indexed->transparent_index)
            entry = {255, 255, 255};
    }
    WriteTarget target = {stream, 0};
    int error;
    GifFileType *gif = EGifOpen(&target, ZVGIFWriteCallback, &error);
    bool written = gif != nullptr && WriteGIF(gif, indexed, map, watcher);
    // The close frees the handle, also when it fails.
    if (gif != nullptr && EGifCloseFile(gif, &error) != GIF_OK)
        written = false;
    GifFreeMapObject(map);
    if (written)
        r_bytes_written = target.written;
    return written;
}
