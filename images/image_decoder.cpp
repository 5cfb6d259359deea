// The decoder base and the factory. Identification compares the first 8 bytes against each
// format's signature in a fixed order; the header and the frames are each read at most once,
// and a failure of either leaves the decoder failed for good without touching the stream again.
#include "images/image_decoder.h"

#include <cstring>
#include <new>

#include "foundation/foundation.h"
#include "system/stream.h"
#include "graphics/image_bitmap.h"
#include "images/bmp_codec.h"
#include "images/gif_codec.h"
#include "images/jpeg_codec.h"
#include "images/pixmap_codecs.h"
#include "images/png_codec.h"

// A frame's bitmap may be null here: ZVImageDecoderTakeFirstBitmap clears the first one before it
// passes the array on.
void ZVImageFramesFree(ZVImageFrame *frames, uint32_t count)
{
    // The array can be none while the count is not 0: a decoder whose header was read but whose
    // frames were not still carries the header's frame count into its destructor.
    if (frames == nullptr)
        return;
    for (uint32_t i = 0; i < count; i++)
        ZVImageBitmapFree(frames[i].bitmap);
    ZVMemoryDeleteArray(frames);
}

// The name starts as a reference to the empty string, so the destructor and
// ZVImageDecoderEnsureHeader can release it without a test.
ZVImageDecoder::ZVImageDecoder(ZVStreamHandle *s) : stream(s), name(ZVValueRetain(ZVEmptyString)) {}

ZVImageDecoder::~ZVImageDecoder()
{
    ZVImageFramesFree(frames, frame_count);
    ZVValueRelease(name);
}

// Before the frames are read this is the header's count; ZVImageDecoderEnsureFrames replaces it
// with the number really read, and it is 0 once the frames have been taken.
bool ZVImageDecoder::GetFrameCount(uint32_t &r_count)
{
    if (!ZVImageDecoderEnsureHeader(this))
        return false;
    r_count = frame_count;
    return true;
}

namespace
{
// Signatures in the order they are tried; the first that matches names the format.
struct Signature
{
    const char *bytes;
    uint32_t count;
    ZVImageFormat format;
};

const Signature kSignatures[] = {
    {"GIF87a", 6, kZVImageFormatGIF},
    {"GIF89a", 6, kZVImageFormatGIF},
    {"\x89PNG", 4, kZVImageFormatPNG},
    {"\xff\xd8", 2, kZVImageFormatJPEG},
    {"BM", 2, kZVImageFormatBMP},
    {"#define", 7, kZVImageFormatXBM},
    {"/* XPM", 6, kZVImageFormatXPM},
};

// The decoders built here, by format.
struct DecoderMaker
{
    ZVImageFormat format;
    ZVImageDecoder *(*make)(ZVStreamHandle *stream);
};

// Gives each decoder class a plain function of one type, so that the table can hold them. The
// allocation yields null instead of throwing, which ZVImageDecoderCreate turns into an error.
template <typename Decoder> ZVImageDecoder *Make(ZVStreamHandle *stream)
{
    return new (std::nothrow) Decoder(stream);
}

const DecoderMaker kDecoders[] = {
    {kZVImageFormatPNG, Make<ZVPNGDecoder>},
    {kZVImageFormatJPEG, Make<ZVJPEGDecoder>},
    {kZVImageFormatGIF, Make<ZVGIFLoader>},
    {kZVImageFormatBMP, Make<ZVBMPDecoder>},
    {kZVImageFormatXBM, Make<ZVXBMDecoder>},
    {kZVImageFormatXPM, Make<ZVXPMDecoder>},
    {kZVImageFormatNetPBM, Make<ZVNetPBMDecoder>},
    {kZVImageFormatXWD, Make<ZVXWDDecoder>},
};
} // namespace

bool ZVImageDecoderIdentify(ZVStreamHandle *stream, ZVImageFormat &r_format)
{
    // Eight bytes cover the longest signature, which has 7. The seek back is part of the test, as
    // the decoder made next reads the same stream from its header on.
    uint8_t head[8];
    if (ZVStreamReadExact(head, 8, stream) != kZVStreamStatusNormal || !stream->Seek(-8, kZVStreamSeekFromCurrent))
        return false;
    r_format = kZVImageFormatUnknown;
    for (const Signature &signature : kSignatures)
        if (memcmp(head, signature.bytes, signature.count) == 0)
        {
            r_format = signature.format;
            return true;
        }
    // These files start with 'P' and a digit from 1 to 6, a range that one fixed signature cannot
    // express.
    if (head[0] == 'P' && head[1] >= '1' && head[1] <= '6')
        r_format = kZVImageFormatNetPBM;
    return true;
}

bool ZVImageDecoderCreate(ZVStreamHandle *stream, ZVImageFormat format, ZVImageDecoder *&r_decoder)
{
    // An unrecognised stream is tried as an X window dump.
    if (format == kZVImageFormatUnknown)
        format = kZVImageFormatXWD;
    for (const DecoderMaker &maker : kDecoders)
        if (maker.format == format)
        {
            ZVImageDecoder *decoder = maker.make(stream);
            if (decoder == nullptr)
                return ZVErrorReport(kZVErrorOutOfMemory);
            r_decoder = decoder;
            return true;
        }
    // A format without a row, such as the metafile's, ends here with no error reported, unlike a
    // failed allocation; r_decoder is left unset.
    return false;
}

bool ZVImageDecoderCreateForStream(ZVStreamHandle *stream, ZVImageDecoder *&r_decoder)
{
    ZVImageFormat format;
    return ZVImageDecoderIdentify(stream, format) && ZVImageDecoderCreate(stream, format, r_decoder);
}

void ZVImageDecoderDestroy(ZVImageDecoder *decoder) { delete decoder; }

bool ZVImageDecoderEnsureHeader(ZVImageDecoder *decoder)
{
    if (decoder->header_read)
        return true;
    if (!decoder->ok)
        return false;
    ZVStringRef name = nullptr;
    // The size, hot spot and count are written straight into the decoder, so a failed read may
    // leave some of them changed. The getters go through this function first and do not hand them
    // out then.
    bool read = decoder->ReadHeader(decoder->width, decoder->height, decoder->hot_spot_x, decoder->hot_spot_y, name,
                                    decoder->frame_count);
    decoder->header_read = decoder->ok = read;
    if (!read)
    {
        // A reader may fail after it has made the name, so that reference is dropped here.
        ZVValueRelease(name);
        return false;
    }
    ZVValueRelease(decoder->name);
    decoder->name = name != nullptr ? name : ZVValueRetain(ZVEmptyString);
    return true;
}

bool ZVImageDecoderEnsureFrames(ZVImageDecoder *decoder)
{
    if (decoder->frames_read)
        return true;
    if (!ZVImageDecoderEnsureHeader(decoder))
        return false;
    // The results go into locals first: a failed read leaves the decoder without frames and with
    // the header's count.
    ZVImageFrame *frames = nullptr;
    uint32_t count = 0;
    bool read = decoder->ReadFrames(frames, count);
    decoder->frames_read = decoder->ok = read;
    if (!read)
        return false;
    decoder->frames = frames;
    decoder->frame_count = count;
    return true;
}

bool ZVImageDecoderGetSize(ZVImageDecoder *decoder, uint32_t &r_width, uint32_t &r_height)
{
    if (!ZVImageDecoderEnsureHeader(decoder))
        return false;
    r_width = decoder->width;
    r_height = decoder->height;
    return true;
}

bool ZVImageDecoderGetHotSpot(ZVImageDecoder *decoder, int32_t &r_x, int32_t &r_y)
{
    if (!ZVImageDecoderEnsureHeader(decoder))
        return false;
    r_x = decoder->hot_spot_x;
    r_y = decoder->hot_spot_y;
    return true;
}

bool ZVImageDecoderGetName(ZVImageDecoder *decoder, ZVStringRef &r_name)
{
    if (!ZVImageDecoderEnsureHeader(decoder))
        return false;
    // The caller gets a reference of its own to release and may keep the name after the decoder is
    // destroyed.
    r_name = ZVValueRetain(decoder->name);
    return true;
}

bool ZVImageDecoderGetFrameCount(ZVImageDecoder *decoder, uint32_t &r_count)
{
    // Goes through the virtual method, so a decoder class can count its frames in its own way.
    return decoder->GetFrameCount(r_count);
}

bool ZVImageDecoderGetFrames(ZVImageDecoder *decoder, ZVImageFrame *&r_frames, uint32_t &r_count)
{
    if (!ZVImageDecoderEnsureFrames(decoder))
        return false;
    // The array is lent: it is valid until the decoder is destroyed or the frames are taken.
    r_frames = decoder->frames;
    r_count = decoder->frame_count;
    return true;
}

bool ZVImageDecoderTakeFrames(ZVImageDecoder *decoder, ZVImageFrame *&r_frames, uint32_t &r_count)
{
    if (!ZVImageDecoderGetFrames(decoder, r_frames, r_count))
        return false;
    // Clearing both fields keeps the destructor from freeing what the caller now owns. As
    // frames_read stays set, a later request succeeds with no array and a count of 0 and reads
    // nothing again.
    decoder->frames = nullptr;
    decoder->frame_count = 0;
    return true;
}

bool ZVImageDecoderTakeFirstBitmap(ZVImageDecoder *decoder, ZVImageBitmap *&r_bitmap)
{
    ZVImageFrame *frames;
    uint32_t count;
    // A second call fails here, because the first one left the decoder with a count of 0.
    if (!ZVImageDecoderTakeFrames(decoder, frames, count) || count == 0)
        return false;
    r_bitmap = frames[0].bitmap;
    // Detached before the array is freed, or the bitmap just handed to the caller would be freed
    // with it.
    frames[0].bitmap = nullptr;
    ZVImageFramesFree(frames, count);
    return true;
}

bool ZVImageFramesMakeSingle(bool read, ZVImageBitmap *bitmap, ZVImageFrame *&r_frames, uint32_t &r_count)
{
    ZVImageFrame *frame = nullptr;
    // The array is allocated only after a good read. The bitmap belongs to this function either
    // way: it ends up in the frame or is freed.
    if (!read || !ZVMemoryNewArray(1, frame))
    {
        ZVImageBitmapFree(bitmap);
        return false;
    }
    frame->bitmap = bitmap;
    r_frames = frame;
    r_count = 1;
    return true;
}
