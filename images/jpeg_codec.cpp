// The JPEG codec. libjpeg reports errors through the error manager's exit, which jumps back to
// the recovery point set by the operation; as with the PNG codec, the work after a recovery point
// lives in its own function and everything it allocates is held in a record freed afterwards.
// Structures are created with their real sizes. Both sources end with a fake end-of-image marker
// once their bytes run out, so the library never reads past them and always comes to an end.
#include "images/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/stream.h"
#include "graphics/image_bitmap.h"
#include "images/code_over_pixels.h"
#include "display/image_display.h"
#include "objects/stack_file_stream.h"

namespace
{
constexpr uint32_t kBufferSize = 4096;
const JOCTET kFakeEnd[2] = {0xFF, JPEG_EOI};

struct ErrorManager
{
    jpeg_error_mgr manager;
    jmp_buf recovery;
};

// Never returns: back to the operation's recovery point. The library's text is never shown.
[[noreturn]] void ZVJPEGErrorExit(j_common_ptr info)
{
    longjmp(reinterpret_cast<ErrorManager *>(info->err)->recovery, 1);
}
void QuietMessage(j_common_ptr) {}

void SetUpErrors(ErrorManager &errors)
{
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = ZVJPEGErrorExit;
    errors.manager.output_message = QuietMessage;
}

struct StreamSource
{
    jpeg_source_mgr manager;
    ZVStreamHandle *stream;
    JOCTET buffer[kBufferSize];
};

void SourceInit(j_decompress_ptr info) { info->src->bytes_in_buffer = 0; }

boolean StreamSourceFill(j_decompress_ptr info)
{
    StreamSource *source = reinterpret_cast<StreamSource *>(info->src);
    uint32_t read = 0;
    if (ZVStreamRead(source->buffer, kBufferSize, source->stream, read) == kZVStreamStatusError)
    {
        info->err->msg_code = JERR_FILE_READ;
        info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
    }
    if (read == 0)
    {
        // The data ended before the image did: the library sees the image end here.
        source->manager.next_input_byte = kFakeEnd;
        source->manager.bytes_in_buffer = 2;
        return TRUE;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = read;
    return TRUE;
}

void StreamSourceSkip(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    StreamSource *source = reinterpret_cast<StreamSource *>(info->src);
    size_t taken = size_t(count) < source->manager.bytes_in_buffer ? size_t(count) : source->manager.bytes_in_buffer;
    source->manager.next_input_byte += taken;
    source->manager.bytes_in_buffer -= taken;
    if (size_t(count) > taken && ZVStreamSeekRelative(source->stream, int64_t(size_t(count) - taken)) != kZVStreamStatusNormal)
    {
        info->err->msg_code = JERR_FILE_READ;
        info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
    }
}

void SourceTerm(j_decompress_ptr) {}

struct MemorySource
{
    jpeg_source_mgr manager;
    const uint8_t *start;
    size_t length;
    bool handed; // the block has been given; after it only the fake end follows
};

boolean MemorySourceFill(j_decompress_ptr info)
{
    MemorySource *source = reinterpret_cast<MemorySource *>(info->src);
    if (source->handed || source->length == 0)
    {
        source->manager.next_input_byte = kFakeEnd;
        source->manager.bytes_in_buffer = 2;
    }
    else
    {
        source->manager.next_input_byte = source->start;
        source->manager.bytes_in_buffer = source->length;
    }
    source->handed = true;
    return TRUE;
}

void MemorySourceSkip(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    MemorySource *source = reinterpret_cast<MemorySource *>(info->src);
    if (size_t(count) <= source->manager.bytes_in_buffer)
    {
        source->manager.next_input_byte += count;
        source->manager.bytes_in_buffer -= size_t(count);
        return;
    }
    // Past the block: only the fake end is left.
    source->handed = true;
    MemorySourceFill(info);
}

void InstallSourceFunctions(jpeg_source_mgr &manager, boolean (*fill)(j_decompress_ptr),
                            void (*skip)(j_decompress_ptr, long))
{
    manager.init_source = SourceInit;
    manager.fill_input_buffer = fill;
    manager.skip_input_data = skip;
    manager.resync_to_restart = jpeg_resync_to_restart;
    manager.term_source = SourceTerm;
    manager.bytes_in_buffer = 0;
    manager.next_input_byte = nullptr;
}

uint32_t Get16(const uint8_t *p, bool little) { return little ? p[0] | p[1] << 8 : p[0] << 8 | p[1]; }
uint32_t Get32(const uint8_t *p, bool little)
{
    return little ? Get16(p, true) | Get16(p + 2, true) << 16 : Get16(p, false) << 16 | Get16(p + 2, false);
}

bool IsICCMarker(const jpeg_saved_marker_ptr marker)
{
    return marker->marker == JPEG_APP0 + 2 && marker->data_length > 14 &&
           memcmp(marker->data, "ICC_PROFILE\0", 12) == 0;
}

// The profile joined from its markers in sequence order; none when they are inconsistent.
bool CollectICCProfile(j_decompress_ptr info, uint8_t *&r_profile, uint32_t &r_length)
{
    const jpeg_saved_marker_ptr none = nullptr;
    jpeg_saved_marker_ptr parts[256] = {none};
    uint32_t count = 0;
    for (jpeg_saved_marker_ptr marker = info->marker_list; marker != nullptr; marker = marker->next)
    {
        if (!IsICCMarker(marker))
            continue;
        uint32_t sequence = marker->data[12], total = marker->data[13];
        if (count == 0)
            count = total;
        if (total != count || sequence == 0 || sequence > count || parts[sequence] != nullptr)
            return false;
        parts[sequence] = marker;
    }
    uint64_t length = 0;
    for (uint32_t i = 1; i <= count; i++)
    {
        if (parts[i] == nullptr)
            return false;
        length += parts[i]->data_length - 14;
    }
    if (count == 0 || length == 0 || length > UINT32_MAX)
        return false;
    uint8_t *profile;
    if (!ZVMemoryAllocate(size_t(length), profile))
        return false;
    size_t at = 0;
    for (uint32_t i = 1; i <= count; i++)
    {
        memcpy(profile + at, parts[i]->data + 14, parts[i]->data_length - 14);
        at += parts[i]->data_length - 14;
    }
    r_profile = profile;
    r_length = uint32_t(length);
    return true;
}

// The orientation tag of the first APP1 marker when it holds Exif data; 0 otherwise.
uint32_t GetExifOrientation(j_decompress_ptr info)
{
    jpeg_saved_marker_ptr marker = info->marker_list;
    while (marker != nullptr && marker->marker != JPEG_APP0 + 1)
        marker = marker->next;
    if (marker == nullptr || marker->data_length < 14 || memcmp(marker->data, "Exif\0\0", 6) != 0)
        return 0;
    const uint8_t *data = marker->data;
    uint64_t length = marker->data_length;
    bool little = data[6] == 'I' && data[7] == 'I';
    if (!little && !(data[6] == 'M' && data[7] == 'M'))
        return 0;
    if (Get16(data + 8, little) != 42)
        return 0;
    uint64_t directory = Get32(data + 10, little);
    if (length < directory + 6 + 2)
        return 0;
    uint64_t entries = Get16(data + directory + 6, little);
    if (length < directory + 6 + 12 * entries + 2)
        return 0;
    for (uint64_t i = 0; i < entries; i++)
    {
        const uint8_t *entry = data + directory + 8 + 12 * i;
        if (Get16(entry, little) == 0x112)
            return Get16(entry + 8, little);
    }
    return 0;
}
} // namespace

struct ZVJPEGDecoder::State
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    StreamSource *source;
    bool created;
};

namespace
{
bool ReadJPEGHeader(ZVJPEGDecoder *decoder)
{
    ZVJPEGDecoder::State *state = decoder->state;
    j_decompress_ptr info = &state->info;
    if (setjmp(state->errors.recovery))
        return false;
    jpeg_create_decompress(info);
    state->created = true;
    info->src = &state->source->manager;
    jpeg_save_markers(info, JPEG_APP0 + 14, 256);
    jpeg_save_markers(info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(info, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK)
        return false;
    jpeg_calc_output_dimensions(info);
    if (info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK)
    {
        for (jpeg_saved_marker_ptr marker = info->marker_list; marker != nullptr; marker = marker->next)
            if (marker->marker == JPEG_APP0 + 14 && marker->data_length > 11 && memcmp(marker->data, "Adobe", 5) == 0)
                decoder->adobe = true;
        info->out_color_space = JCS_CMYK;
    }
    else
        info->out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(info);
    if (!CollectICCProfile(info, decoder->icc_profile, decoder->icc_length))
        decoder->icc_profile = nullptr, decoder->icc_length = 0;
    decoder->orientation = GetExifOrientation(info);
    return true;
}

// Whether the data left can hold the scans the frame header promises. Each block of each
// component takes at least one bit of Huffman-coded data (its first DC code), so fewer bytes than
// blocks / 8 mean the data ends early; refusing it keeps a few bytes from buying the bitmap and,
// for a progressive image, its coefficient buffer. Arithmetic coding has no such floor, and a
// stream of unknown length is not judged.
bool HoldsEnoughData(ZVJPEGDecoder *decoder)
{
    j_decompress_ptr info = &decoder->state->info;
    int64_t length = ZVStreamGetLength(decoder->stream), position = ZVStreamTell(decoder->stream);
    if (info->arith_code || length <= 0 || position < 0 || position > length)
        return true;
    uint64_t blocks = 0;
    for (int i = 0; i < info->num_components; i++)
        blocks += uint64_t(info->comp_info[i].width_in_blocks) * info->comp_info[i].height_in_blocks;
    uint64_t left = uint64_t(length - position) + info->src->bytes_in_buffer;
    return left >= blocks / 8;
}

// A growing block of memory the sequential copy of a many-scan image is written to.
struct MemoryDestination
{
    jpeg_destination_mgr manager;
    JOCTET *bytes;
    size_t size;
};

constexpr size_t kFirstCopySize = 65536;

void CopyInit(j_compress_ptr info)
{
    MemoryDestination *destination = reinterpret_cast<MemoryDestination *>(info->dest);
    destination->manager.next_output_byte = destination->bytes;
    destination->manager.free_in_buffer = destination->size;
}

// Doubles the block; the reallocation of a large block moves no bytes.
boolean CopyGrow(j_compress_ptr info)
{
    MemoryDestination *destination = reinterpret_cast<MemoryDestination *>(info->dest);
    JOCTET *grown = nullptr;
    if (!ZVMemoryReallocate(destination->bytes, 2 * destination->size, grown))
    {
        info->err->msg_code = JERR_OUT_OF_MEMORY;
        info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
    }
    destination->manager.next_output_byte = grown + destination->size;
    destination->manager.free_in_buffer = destination->size;
    destination->bytes = grown;
    destination->size *= 2;
    return TRUE;
}

void CopyTerm(j_compress_ptr) {}

struct FrameRead
{
    ZVImageBitmap *bitmap;
    JSAMPLE *row;
    // The sequential copy of a many-scan image, while it is written and then read.
    jpeg_compress_struct *writer;
    bool writer_created;
    MemoryDestination *copy;
    MemorySource *copy_source;
};

// A progressive (or any many-scan) image holds the coefficients of every block until its last
// scan is read: 128 bytes for each 8 x 8 block of each component, three quarters of the bitmap at
// 4:2:0, one and a half times it with the colours at full resolution, twice it for CMYK. Rather
// than keep them beside the bitmap, the coefficients are written out again as one sequential
// scan, losslessly, and freed; the copy is then decoded like any baseline image, a row at a time,
// to the same pixels. The peak is the larger of the coefficients and the bitmap, each with the
// compressed copy, and the pixel limit bounds both.
void ReadAsSequentialCopy(ZVJPEGDecoder *decoder, FrameRead &read)
{
    j_decompress_ptr info = &decoder->state->info;
    jvirt_barray_ptr *coefficients = jpeg_read_coefficients(info);
    if (!ZVMemoryNew(read.writer) || !ZVMemoryNew(read.copy) || !ZVMemoryNew(read.copy_source) ||
        !ZVMemoryAllocate(kFirstCopySize, read.copy->bytes))
        ERREXIT(info, JERR_OUT_OF_MEMORY);
    read.copy->size = kFirstCopySize;
    read.copy->manager.init_destination = CopyInit;
    read.copy->manager.empty_output_buffer = CopyGrow;
    read.copy->manager.term_destination = CopyTerm;
    read.writer->err = info->err;
    jpeg_create_compress(read.writer);
    read.writer_created = true;
    read.writer->dest = &read.copy->manager;
    jpeg_copy_critical_parameters(info, read.writer);
    jpeg_write_coefficients(read.writer, coefficients);
    jpeg_finish_compress(read.writer);
    size_t length = read.copy->size - read.copy->manager.free_in_buffer;
    jpeg_destroy_compress(read.writer);
    read.writer_created = false;
    // Frees the coefficients; the object reads the copy next.
    jpeg_abort_decompress(info);
    InstallSourceFunctions(read.copy_source->manager, MemorySourceFill, MemorySourceSkip);
    read.copy_source->start = read.copy->bytes;
    read.copy_source->length = length;
    info->src = &read.copy_source->manager;
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK)
        ERREXIT(info, JERR_NO_IMAGE);
    bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    info->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
}

// Frees what a read kept beyond the bitmap, once the library is done with the copy.
void FreeFrameRead(ZVJPEGDecoder *decoder, FrameRead &read)
{
    ZVMemoryDeallocate(read.row);
    read.row = nullptr;
    if (read.writer_created)
        jpeg_destroy_compress(read.writer);
    ZVMemoryDelete(read.writer);
    if (read.copy_source != nullptr && decoder->state->info.src == &read.copy_source->manager)
        decoder->state->info.src = &decoder->state->source->manager;
    ZVMemoryDelete(read.copy_source);
    if (read.copy != nullptr)
        ZVMemoryDeallocate(read.copy->bytes);
    ZVMemoryDelete(read.copy);
    read.writer = nullptr, read.writer_created = false, read.copy = nullptr, read.copy_source = nullptr;
}

// How an Exif orientation code (1 to 8; others change nothing) moves the pixels: each row is
// mirrored, then the rows are turned top to bottom, then the picture is turned about its diagonal.
const bool kMirrorRows[9] = {false, false, true, true, false, false, false, true, true};
const bool kMirrorTopBottom[9] = {false, false, false, true, true, false, true, true, false};
bool TurnsAboutDiagonal(uint32_t orientation) { return orientation >= 5 && orientation <= 8; }

// Decodes into a bitmap of the oriented size, each pixel written where the orientation puts it,
// so that a turned picture needs no second bitmap.
bool ReadJPEGRows(ZVJPEGDecoder *decoder, FrameRead &read)
{
    ZVJPEGDecoder::State *state = decoder->state;
    j_decompress_ptr info = &state->info;
    if (setjmp(state->errors.recovery))
        return false;
    if (jpeg_has_multiple_scans(info))
        ReadAsSequentialCopy(decoder, read);
    jpeg_start_decompress(info);
    uint32_t width = info->output_width, height = info->output_height, components = info->output_components;
    bool cmyk = info->out_color_space == JCS_CMYK;
    uint32_t orientation = decoder->orientation <= 8 ? decoder->orientation : 0;
    bool turned = TurnsAboutDiagonal(orientation);
    if ((cmyk ? 4u : 3u) != components ||
        !ZVImageBitmapCreate(turned ? height : width, turned ? width : height, read.bitmap) ||
        !ZVMemoryAllocate(size_t(width) * components, read.row))
        return false;
    while (info->output_scanline < height)
    {
        uint32_t y = info->output_scanline;
        JSAMPROW rows[1] = {read.row};
        if (jpeg_read_scanlines(info, rows, 1) != 1)
            return false;
        uint32_t to_y = kMirrorTopBottom[orientation] ? height - 1 - y : y;
        // Where the row's first pixel goes, and how far each next one lies from the last.
        uint32_t *out;
        ptrdiff_t step;
        if (turned)
        {
            uint32_t first_x = kMirrorRows[orientation] ? width - 1 : 0;
            out = ZVImageBitmapRow(read.bitmap, first_x) + to_y;
            step = ptrdiff_t(read.bitmap->stride / 4) * (kMirrorRows[orientation] ? -1 : 1);
        }
        else
        {
            out = ZVImageBitmapRow(read.bitmap, to_y) + (kMirrorRows[orientation] ? width - 1 : 0);
            step = kMirrorRows[orientation] ? -1 : 1;
        }
        const JSAMPLE *in = read.row;
        for (uint32_t x = 0; x < width; x++, in += components, out += x < width ? step : 0)
            if (cmyk)
            {
                uint32_t word = uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
                *out = decoder->adobe ? ~word : word;
            }
            else
                *out = ZVPixelCompose(255, in[0], in[1], in[2]);
    }
    return true;
}

bool FinishJPEG(ZVJPEGDecoder *decoder)
{
    if (setjmp(decoder->state->errors.recovery))
        return false;
    jpeg_finish_decompress(&decoder->state->info);
    return true;
}

// C, M, Y and K in bytes 0 to 3 of each word become opaque RGB.
void ConvertCMYK(ZVImageBitmap *bitmap)
{
    for (uint32_t y = 0; y < bitmap->height; y++)
    {
        uint32_t *row = ZVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; x++)
        {
            uint32_t c = row[x] & 0xFF, m = (row[x] >> 8) & 0xFF, yellow = (row[x] >> 16) & 0xFF, k = row[x] >> 24;
            uint32_t white = 255 - k;
            row[x] = ZVPixelCompose(255, uint8_t((255 - c) * white / 255), uint8_t((255 - m) * white / 255),
                                    uint8_t((255 - yellow) * white / 255));
        }
    }
}
} // namespace

ZVJPEGDecoder::~ZVJPEGDecoder()
{
    if (state != nullptr)
    {
        if (state->created)
            jpeg_destroy_decompress(&state->info);
        ZVMemoryDelete(state->source);
        ZVMemoryDelete(state);
    }
    ZVMemoryDeallocate(icc_profile);
}

bool ZVJPEGDecoder::ReadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y,
                               ZVStringRef &r_name, uint32_t &r_frame_count)
{
    if (!ZVMemoryNew(state))
        return false;
    if (!ZVMemoryNew(state->source))
        return false;
    state->info.err = &state->errors.manager;
    SetUpErrors(state->errors);
    state->source->stream = stream;
    InstallSourceFunctions(state->source->manager, StreamSourceFill, StreamSourceSkip);
    if (!ReadJPEGHeader(this))
        return false;
    uint32_t w = state->info.output_width, h = state->info.output_height;
    if (!ZVImageBitmapSizeIsAcceptable(w, h) || !HoldsEnoughData(this))
        return false;
    bool turned = orientation >= 5 && orientation <= 8;
    r_width = turned ? h : w;
    r_height = turned ? w : h;
    r_hot_x = r_hot_y = 0;
    r_name = ZVValueRetain(ZVEmptyString);
    r_frame_count = 1;
    return true;
}

bool ZVJPEGDecoder::ReadFrames(ZVImageFrame *&r_frames, uint32_t &r_count)
{
    if (!ZVImageDecoderEnsureHeader(this))
        return false;
    FrameRead read = {};
    bool done = ReadJPEGRows(this, read);
    ZVMemoryDeallocate(read.row);
    read.row = nullptr;
    if (done)
    {
        bool transformed = false;
        if (icc_profile != nullptr)
        {
            ZVColorSpaceInfo space = {};
            space.kind = kZVColorSpaceICC;
            space.profile = icc_profile;
            space.profile_length = icc_length;
            ZVColorTransformRef transform = ZVDisplayCreateColorTransform(space);
            transformed = transform != nullptr && ZVDisplayTransformImageColors(transform, read.bitmap);
            ZVDisplayDestroyColorTransform(transform);
        }
        if (!transformed && state->info.out_color_space == JCS_CMYK)
            ConvertCMYK(read.bitmap);
        done = FinishJPEG(this);
    }
    FreeFrameRead(this, read);
    return ZVImageFramesMakeSingle(done, read.bitmap, r_frames, r_count);
}

bool ZVJPEGGetSizeFromMemory(const uint8_t *bytes, uint32_t length, int16_t &r_width, int16_t &r_height)
{
    struct Reading
    {
        jpeg_decompress_struct info;
        ErrorManager errors;
        MemorySource source;
    };
    Reading *reading;
    if (!ZVMemoryNew(reading))
        return false;
    reading->info.err = &reading->errors.manager;
    SetUpErrors(reading->errors);
    reading->source.start = bytes;
    reading->source.length = length;
    InstallSourceFunctions(reading->source.manager, MemorySourceFill, MemorySourceSkip);
    bool read = false, created = false;
    uint32_t width = 0, height = 0;
    auto Header = [](Reading *r, bool &made, uint32_t &w, uint32_t &h) -> bool {
        if (setjmp(r->errors.recovery))
            return false;
        jpeg_create_decompress(&r->info);
        made = true;
        r->info.src = &r->source.manager;
        if (jpeg_read_header(&r->info, TRUE) != JPEG_HEADER_OK)
            return false;
        r->info.out_color_space = JCS_RGB;
        jpeg_calc_output_dimensions(&r->info);
        w = r->info.output_width, h = r->info.output_height;
        return true;
    };
    read = Header(reading, created, width, height);
    if (created)
        jpeg_destroy_decompress(&reading->info);
    ZVMemoryDelete(reading);
    if (!read || width > INT16_MAX || height > INT16_MAX)
        return false;
    r_width = int16_t(width);
    r_height = int16_t(height);
    return true;
}

// ---- Writer -------------------------------------------------------------------------------------

namespace
{
struct StreamDestination
{
    jpeg_destination_mgr manager;
    ZVStreamHandle *stream;
    uint32_t written;
    JOCTET buffer[kBufferSize];
};

void DestinationWrite(j_compress_ptr info, uint32_t count)
{
    StreamDestination *destination = reinterpret_cast<StreamDestination *>(info->dest);
    if (count > 0 && ZVIOWrite(destination->buffer, 1, count, destination->stream) != kZVIOStatusNormal)
    {
        info->err->msg_code = JERR_FILE_WRITE;
        info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
    }
    destination->written += count;
    destination->manager.next_output_byte = destination->buffer;
    destination->manager.free_in_buffer = kBufferSize;
}

void DestinationInit(j_compress_ptr info)
{
    StreamDestination *destination = reinterpret_cast<StreamDestination *>(info->dest);
    destination->manager.next_output_byte = destination->buffer;
    destination->manager.free_in_buffer = kBufferSize;
}

boolean DestinationEmpty(j_compress_ptr info)
{
    DestinationWrite(info, kBufferSize);
    return TRUE;
}

void DestinationTerm(j_compress_ptr info) { DestinationWrite(info, uint32_t(kBufferSize - info->dest->free_in_buffer)); }

struct Writing
{
    jpeg_compress_struct info;
    ErrorManager errors;
    StreamDestination destination;
    JSAMPLE *row;
    bool created;
};

bool WriteJPEG(Writing *writing, const ZVImageBitmap *bitmap, const ZVImageDensity *density,
               ZVImageRowWatcher *watcher)
{
    j_compress_ptr info = &writing->info;
    if (setjmp(writing->errors.recovery))
        return false;
    jpeg_create_compress(info);
    writing->created = true;
    info->dest = &writing->destination.manager;
    info->image_width = bitmap->width;
    info->image_height = bitmap->height;
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    jpeg_set_defaults(info);
    jpeg_set_quality(info, ZVJpegQuality > 100 ? 100 : int(ZVJpegQuality), TRUE);
    if (density != nullptr && (density->flags & 1) != 0 && density->density >= 1)
    {
        uint16_t dots = uint16_t(density->density < 65536 ? uint32_t(density->density) : 0xFFFFu);
        info->density_unit = 1;
        info->X_density = info->Y_density = dots;
    }
    if (!ZVMemoryAllocate(size_t(bitmap->width) * 3, writing->row))
        return false;
    jpeg_start_compress(info, TRUE);
    for (uint32_t y = 0; y < bitmap->height; y++)
    {
        if (watcher != nullptr)
            watcher->WillReadRow(y);
        const uint32_t *in = ZVImageBitmapRow(bitmap, y);
        JSAMPLE *out = writing->row;
        for (uint32_t x = 0; x < bitmap->width; x++, out += 3)
            out[0] = ZVPixelGetRed(in[x]), out[1] = ZVPixelGetGreen(in[x]), out[2] = ZVPixelGetBlue(in[x]);
        JSAMPROW rows[1] = {writing->row};
        jpeg_write_scanlines(info, rows, 1);
    }
    if (watcher != nullptr)
        watcher->WillReadRow(bitmap->height);
    jpeg_finish_compress(info);
    return true;
}
} // namespace

bool ZVJPEGEncodeBitmap(const ZVImageBitmap *bitmap, const ZVImageDensity *density, ZVImageRowWatcher *watcher,
                        ZVStreamHandle *stream, uint32_t &r_bytes_written)
{
    Writing *writing;
    if (bitmap->width == 0 || bitmap->height == 0 || bitmap->width > JPEG_MAX_DIMENSION ||
        bitmap->height > JPEG_MAX_DIMENSION || !ZVMemoryNew(writing))
        return false;
    writing->info.err = &writing->errors.manager;
    SetUpErrors(writing->errors);
    writing->destination.stream = stream;
    writing->destination.manager.init_destination = DestinationInit;
    writing->destination.manager.empty_output_buffer = DestinationEmpty;
    writing->destination.manager.term_destination = DestinationTerm;
    bool written = WriteJPEG(writing, bitmap, density, watcher);
    if (writing->created)
        jpeg_destroy_compress(&writing->info);
    ZVMemoryDeallocate(writing->row);
    if (written)
        r_bytes_written = writing->destination.written;
    ZVMemoryDelete(writing);
    return written;
}
