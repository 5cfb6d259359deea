// The BMP codec. Header values are little-endian and read from the bytes themselves. Sizes are
// checked before anything is allocated; rows, colour tables and run-length data are read through
// the stream and every read is checked, so a short file fails rather than reads past its end.
#include "images/bmp_codec.h"

#include <cstring>

#include "foundation/foundation.h"
#include "system/stream.h"
#include "graphics/image_bitmap.h"
#include "images/pixel_rows.h"

namespace
{
// Assembles the bytes one by one, so neither the host's byte order nor the alignment of p matters:
// bytes 28 01 (hex) give 0x0128, 296. Each byte is widened to unsigned before it is shifted, and
// Little32 joins two such halves, low half first.
uint32_t Little16(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Little32(const uint8_t *p) { return Little16(p) | Little16(p + 2) << 16; }

// A count of zero succeeds without touching the stream; otherwise anything short of the full count
// is a failure.
bool ReadBytes(ZVStreamHandle *stream, void *bytes, uint32_t count)
{
    return count == 0 || ZVStreamReadExact(bytes, count, stream) == kZVStreamStatusNormal;
}

// The shift stops at 31, so a mask of zero ends the loop with 31 instead of shifting by the full
// width of the type. Channel answers zero masks before it calls this.
uint32_t LowestBit(uint32_t mask)
{
    uint32_t shift = 0;
    while (shift < 31 && (mask & (1u << shift)) == 0)
        shift++;
    return shift;
}

// Scales a masked field of whatever width to 0-255: the field is moved down to bit 0 and
// multiplied by 255 over its own largest value. With mask 0x7C00 the shift is 10 and the top 31,
// so a pixel value of 0x4000 gives 16 * 255 / 31 = 131.
uint8_t Channel(uint32_t value, uint32_t mask)
{
    if (mask == 0)
        return 0;
    uint32_t shift = LowestBit(mask);
    uint64_t top = mask >> shift;
    // The product needs 64 bits, because a field wider than 24 bits times 255 would overflow 32.
    return uint8_t(uint64_t((value & mask) >> shift) * 255 / top);
}
} // namespace

// Leaves the stream just after the info header, and after the three masks that may follow it,
// which is where ReadPixels expects the colour table. The rest of the decoder relies on what is
// settled here: positive sizes, a known bit count, and a compression from 0 to 3 that fits it.
bool ZVDIBDecoder::ReadInfoHeader()
{
    start = ZVStreamTell(stream);
    uint8_t header[124];
    if (!ReadBytes(stream, header, 4))
        return false;
    info_size = Little32(header);
    // The size comes from the file and decides how much is read next, so it must be one of the
    // known sizes before the read; the largest, 124, just fills the buffer.
    if (info_size != 12 && info_size != 40 && info_size != 52 && info_size != 56 && info_size != 108 &&
        info_size != 124)
        return false;
    if (!ReadBytes(stream, header + 4, info_size - 4))
        return false;
    uint32_t planes;
    os2 = info_size == 12;
    // The 12-byte header holds 16-bit unsigned sizes and ends after the bit count, so compression
    // and the number of colours keep the values they had.
    if (os2)
    {
        info_width = int32_t(Little16(header + 4));
        info_height = int32_t(Little16(header + 6));
        planes = Little16(header + 8);
        bit_count = uint16_t(Little16(header + 10));
    }
    else
    {
        info_width = int32_t(Little32(header + 4));
        info_height = int32_t(Little32(header + 8));
        planes = Little16(header + 12);
        bit_count = uint16_t(Little16(header + 14));
        compression = Little32(header + 16);
        colours_used = Little32(header + 32);
        // Headers of 52 bytes and more carry the red, green and blue masks at offset 40; from 56
        // bytes on an alpha mask follows at 52. An alpha mask of zero counts as no alpha, and such
        // pixels are read as opaque.
        if (info_size > 51)
            for (int i = 0; i < 3; i++)
                masks[i] = Little32(header + 40 + 4 * i);
        if (info_size > 55)
            masks[3] = Little32(header + 52), has_alpha_mask = masks[3] != 0;
    }
    if (planes != 1)
        return false;
    // Only the bit counts the format defines are read.
    switch (bit_count)
    {
    case 1: case 4: case 8: case 16: case 24: case 32:
        break;
    default:
        return false;
    }
    // Uncompressed 16-bit pixels have five bits a channel and no masks in the file. Supplying
    // those masks here and switching to compression 3 lets ReadRows treat them like any other
    // masked format.
    if (compression == 0 && bit_count == 16)
    {
        compression = 3;
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0, has_alpha_mask = false;
    }
    else if (compression == 3)
    {
        if (bit_count != 16 && bit_count != 32)
            return false;
        // With a 40-byte header the masks are not part of it but follow as 12 more bytes, which
        // must be consumed before the colour table.
        if (info_size == 40)
        {
            uint8_t bytes[12];
            if (!ReadBytes(stream, bytes, 12))
                return false;
            for (int i = 0; i < 3; i++)
                masks[i] = Little32(bytes + 4 * i);
        }
    }
    else if ((compression == 1 && bit_count != 8) || (compression == 2 && bit_count != 4) || compression > 3)
        return false;
    // A negative height means that the rows are stored from the top down. INT32_MIN is refused
    // first because its negation does not fit in an int32_t.
    if (!os2 && info_height < 0)
    {
        if (info_height == INT32_MIN)
            return false;
        info_height = -info_height;
        top_down = true;
    }
    if (info_width <= 0 || info_height <= 0 || !ZVImageBitmapSizeIsAcceptable(uint32_t(info_width), uint32_t(info_height)))
        return false;
    // A colour table larger than any index reaches is refused beyond 65536 entries.
    return colours_used <= 65536;
}

bool ZVDIBDecoder::ReadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y,
                              ZVStringRef &r_name, uint32_t &r_frame_count)
{
    if (!ReadInfoHeader())
        return false;
    r_width = uint32_t(info_width);
    r_height = uint32_t(info_height);
    r_hot_x = r_hot_y = 0;
    r_name = ZVValueRetain(ZVEmptyString);
    r_frame_count = 1;
    return true;
}

// The file header comes first, then the info header through the base class. The hot spot is set
// afterwards, since the base class's method sets it to 0, 0.
bool ZVBMPDecoder::ReadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y,
                              ZVStringRef &r_name, uint32_t &r_frame_count)
{
    int64_t file_start = ZVStreamTell(stream);
    uint8_t header[14];
    if (!ReadBytes(stream, header, 14) || header[0] != 'B' || header[1] != 'M' ||
        !ZVDIBDecoder::ReadHeader(r_width, r_height, r_hot_x, r_hot_y, r_name, r_frame_count))
        return false;
    // The offset in the file counts from the file header, not from the start of the stream: a BMP
    // that begins at position 100 with an offset of 54 has its pixels at 154.
    data_offset = file_start + int64_t(Little32(header + 10));
    r_hot_x = int32_t(Little16(header + 6));
    r_hot_y = int32_t(Little16(header + 8));
    return true;
}

namespace
{
// What ReadPixels and its helpers allocate on the way. They return false at any point without
// releasing anything, because ReadFrames frees the buffers after success and failure alike; a new
// buffer therefore belongs here and in that clean-up.
struct PixelRead
{
    ZVImageBitmap *bitmap;
    uint32_t *table;
    uint8_t *row;
    uint8_t *indexes;
    ZVByteReader *reader;
};

// Maps a row's position in the file to its row in the bitmap. Rows are normally stored bottom
// first, so in a bitmap of height 10 file row 0 is bitmap row 9.
uint32_t *RowOf(const ZVDIBDecoder *decoder, ZVImageBitmap *bitmap, uint32_t r)
{
    return ZVImageBitmapRow(bitmap, decoder->top_down ? r : bitmap->height - 1 - r);
}

// Decodes pairs of bytes: a count above zero repeats the value, and a count of zero makes the
// value a command (0 end of row, 1 end of picture, 2 move) or, from 3 up, the number of literal
// pixels that follow. Running out of data before an end is a failure.
bool ReadRunLength(ZVDIBDecoder *decoder, PixelRead &read, uint32_t table_count)
{
    if (!ZVMemoryNew(read.reader))
        return false;
    ZVByteReader &reader = *read.reader;
    reader.stream = decoder->stream;
    ZVImageBitmap *bitmap = read.bitmap;
    bool four = decoder->compression == 2;
    // 64 bits wide, so that a long series of runs or moves cannot wrap the position round into the
    // bitmap again.
    uint64_t x = 0, r = 0;
    // Pixels outside the bitmap and indexes beyond the table are dropped, yet x still advances, so
    // the pixels that follow keep their places.
    auto Put = [&](uint32_t index) {
        if (index < table_count && x < bitmap->width && r < bitmap->height)
            RowOf(decoder, bitmap, uint32_t(r))[x] = read.table[index];
        x++;
    };
    for (;;)
    {
        uint8_t count, value;
        if (!reader.Next(count) || !reader.Next(value))
            return false;
        if (count > 0)
        {
            // A 4-bit run alternates between the two halves of the value, high half first: count 3
            // with value 0x12 gives 1, 2, 1.
            for (uint32_t i = 0; i < count; i++)
                Put(four ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
            continue;
        }
        if (value == 0)
            x = 0, r++;
        else if (value == 1)
            return true;
        else if (value == 2)
        {
            uint8_t dx, dy;
            if (!reader.Next(dx) || !reader.Next(dy))
                return false;
            // The move is relative, and the pixels it passes over keep the zero that ReadPixels
            // filled the bitmap with.
            x += dx, r += dy;
        }
        else
        {
            // Literal data are padded to an even number of bytes. Five 4-bit pixels take 3 bytes
            // and occupy 4; three 8-bit pixels occupy 4 as well. The loop reads the padding too,
            // or the next pair would start one byte off, while i stops at value so that padding
            // yields no pixels.
            uint32_t bytes = four ? ((value + 1u) / 2 + 1) & ~1u : (value + 1u) & ~1u;
            for (uint32_t i = 0, taken = 0; taken < bytes; taken++)
            {
                uint8_t byte;
                if (!reader.Next(byte))
                    return false;
                if (four)
                {
                    if (i < value)
                        Put(byte >> 4), i++;
                    if (i < value)
                        Put(byte & 15), i++;
                }
                else if (i < value)
                    Put(byte), i++;
            }
        }
        // Nothing after the last row can land in the bitmap.
        if (r >= bitmap->height)
            return true;
    }
}

bool ReadRows(ZVDIBDecoder *decoder, PixelRead &read, uint32_t table_count)
{
    ZVImageBitmap *bitmap = read.bitmap;
    uint32_t width = bitmap->width, bits = decoder->bit_count;
    // Each stored row is padded to a multiple of four bytes: 10 pixels of 24 bits are 240 bits,
    // which makes 32 bytes rather than 30.
    uint64_t row_bytes = (uint64_t(bits) * width + 31) / 32 * 4;
    if (row_bytes > UINT32_MAX || !ZVMemoryAllocate(size_t(row_bytes), read.row) ||
        (bits <= 8 && !ZVMemoryAllocate(width, read.indexes)))
        return false;
    // Only the masked branch uses this, where the bit count is 16 or 32 and the result 2 or 4.
    uint32_t value_bytes = (bits - 1) / 8 + 1;
    for (uint32_t r = 0; r < bitmap->height; r++)
    {
        if (!ReadBytes(decoder->stream, read.row, uint32_t(row_bytes)))
            return false;
        uint32_t *out = RowOf(decoder, bitmap, r);
        if (decoder->compression == 3)
            for (uint32_t x = 0; x < width; x++)
            {
                const uint8_t *p = read.row + size_t(x) * value_bytes;
                uint32_t value = value_bytes == 2 ? Little16(p) : Little32(p);
                uint8_t alpha = decoder->has_alpha_mask ? Channel(value, decoder->masks[3]) : 255;
                out[x] = ZVPixelCompose(alpha, Channel(value, decoder->masks[0]), Channel(value, decoder->masks[1]),
                                        Channel(value, decoder->masks[2]));
            }
        else if (bits <= 8)
        {
            ZVUnpackBits(read.row, width, bits, true, read.indexes);
            for (uint32_t x = 0; x < width; x++)
                out[x] = read.indexes[x] < table_count ? read.table[read.indexes[x]] : 0;
        }
        else
            ZVPixelRowConvert(bits == 24 ? kZVPixelRowFromBGR : kZVPixelRowFromBGRx, read.row, out, width);
    }
    return true;
}

// Follows the order of the file: colour table, any gap, pixels. The bitmap is created only once
// the table has been read and the gap skipped.
bool ReadPixels(ZVDIBDecoder *decoder, PixelRead &read)
{
    ZVStreamHandle *stream = decoder->stream;
    uint32_t bits = decoder->bit_count, entry = decoder->os2 ? 3 : 4;
    uint32_t listed = decoder->colours_used;
    if (bits <= 8 && listed == 0)
        listed = 1u << bits;
    // The table covers every index the bit count can express, even when the file lists fewer: an
    // 8-bit picture that lists 10 colours still gets 256 entries. Above 8 bits it has none.
    uint32_t table_count = bits <= 8 ? (listed > (1u << bits) ? listed : 1u << bits) : 0;
    if (!ZVMemoryNewArray(table_count, read.table))
        return false;
    // All the listed entries are read, also for pictures without indexes, where they are
    // discarded, so that the stream moves past them. An entry is blue, green, red, with a fourth
    // byte except after the 12-byte header.
    for (uint32_t i = 0; i < listed; i++)
    {
        uint8_t colour[4];
        if (!ReadBytes(stream, colour, entry))
            return false;
        if (i < table_count)
            read.table[i] = ZVPixelCompose(255, colour[2], colour[1], colour[0]);
    }
    // The pixel data start where the file header says, when that is past the colour table.
    int64_t here = ZVStreamTell(stream);
    if (decoder->data_offset > here && ZVStreamSeekRelative(stream, decoder->data_offset - here) != kZVStreamStatusNormal)
        return false;
    if (!ZVImageBitmapCreate(uint32_t(decoder->info_width), uint32_t(decoder->info_height), read.bitmap))
        return false;
    if (decoder->compression == 1 || decoder->compression == 2)
    {
        // Run-length data may skip pixels or end early, so the bitmap is cleared beforehand.
        ZVImageBitmapFill(read.bitmap, 0);
        return ReadRunLength(decoder, read, table_count);
    }
    if (!ReadRows(decoder, read, table_count))
        return false;
    if (decoder->compression == 3 && decoder->has_alpha_mask)
        ZVImageBitmapCheckTransparency(read.bitmap);
    return true;
}
} // namespace

bool ZVDIBDecoder::ReadFrames(ZVImageFrame *&r_frames, uint32_t &r_count)
{
    if (!ZVImageDecoderEnsureHeader(this))
        return false;
    PixelRead read = {};
    bool done = ReadPixels(this, read);
    // The scratch buffers go whether or not the decoding worked; the bitmap is passed on together
    // with the outcome.
    ZVMemoryDeleteArray(read.table);
    ZVMemoryDeallocate(read.row);
    ZVMemoryDeallocate(read.indexes);
    ZVMemoryDelete(read.reader);
    return ZVImageFramesMakeSingle(done, read.bitmap, r_frames, r_count);
}

bool ZVDIBDecode(ZVStreamHandle *stream, ZVImageBitmap *&r_bitmap)
{
    ZVDIBDecoder decoder(stream);
    return ZVImageDecoderTakeFirstBitmap(&decoder, r_bitmap);
}

// ---- Writers ------------------------------------------------------------------------------------

namespace
{
void PutLittle16(uint8_t *p, uint32_t value) { p[0] = uint8_t(value), p[1] = uint8_t(value >> 8); }
void PutLittle32(uint8_t *p, uint32_t value) { PutLittle16(p, value), PutLittle16(p + 2, value >> 16); }

bool Write(ZVStreamHandle *stream, const void *bytes, uint32_t count)
{
    return count == 0 || ZVStreamWrite(bytes, 1, count, stream) == kZVStreamStatusNormal;
}

// Doubles the width from smallest until the colours fit, at most 8: five colours go from 1 through
// 2 to 4 bits.
uint32_t IndexBits(uint32_t colours, uint32_t smallest)
{
    uint32_t bits = smallest;
    while (bits < 8 && colours > (1u << bits))
        bits *= 2;
    return bits;
}

// Writes a 54-byte header, the palette if there is one, and the rows. The row buffer is handed
// back through x_row even on failure, and the caller frees it; r_size is set only on success.
bool WriteBMP(const ZVImageBitmap *bitmap, const ZVImageIndexedBitmap *indexed, ZVStreamHandle *stream,
              uint8_t *&x_row, uint32_t &r_size)
{
    uint32_t colours = indexed != nullptr ? indexed->colour_count : 0;
    // 1 bit for 2 colours, else 4 or 8; 24 without a palette.
    uint32_t bits = indexed == nullptr ? 24 : colours <= 2 ? 1 : colours <= 16 ? 4 : 8;
    // Rows are padded to four bytes as in reading. A 3 x 2 picture of 24 bits has rows of 12 bytes
    // and a total size of 24 + 54 = 78. The sums are made in 64 bits and checked before they are
    // narrowed for the header.
    uint64_t row_bytes = (uint64_t(bitmap->width) * bits + 31) / 32 * 4;
    uint64_t size = 4 * uint64_t(colours) + row_bytes * bitmap->height + 54;
    if (size > UINT32_MAX || bitmap->width > INT32_MAX || bitmap->height > INT32_MAX ||
        !ZVMemoryAllocate(size_t(row_bytes) + 4, x_row))
        return false;
    uint8_t header[54] = {'B', 'M'};
    PutLittle32(header + 2, uint32_t(size));
    PutLittle32(header + 10, 4 * colours + 54);
    PutLittle32(header + 14, 40);
    PutLittle32(header + 18, bitmap->width);
    PutLittle32(header + 22, bitmap->height);
    PutLittle16(header + 26, 1);
    PutLittle16(header + 28, bits);
    PutLittle32(header + 34, uint32_t(row_bytes * bitmap->height));
    PutLittle32(header + 46, colours);
    if (!Write(stream, header, 54))
        return false;
    for (uint32_t i = 0; i < colours; i++)
    {
        const ZVColor &c = indexed->palette[i];
        // The palette entries written here carry no alpha, so the transparent colour is stored as
        // white.
        bool clear = i == indexed->transparent_index;
        uint8_t entry[4] = {clear ? uint8_t(255) : uint8_t(c.blue >> 8), clear ? uint8_t(255) : uint8_t(c.green >> 8),
                            clear ? uint8_t(255) : uint8_t(c.red >> 8), 0};
        if (!Write(stream, entry, 4))
            return false;
    }
    // The height in the header is positive, which means bottom row first, so the loop runs from
    // the last row down to 0.
    for (uint32_t y = bitmap->height; y-- > 0;)
    {
        // Clears the padding at the end of the row, which would otherwise hold whatever the buffer
        // contained.
        memset(x_row, 0, size_t(row_bytes));
        if (indexed != nullptr)
            ZVPackBits(indexed->pixels + size_t(y) * indexed->stride, bitmap->width, bits, true, x_row);
        else
            ZVPixelRowConvert(kZVPixelRowToBGR, ZVImageBitmapRow(bitmap, y), x_row, bitmap->width);
        if (!Write(stream, x_row, uint32_t(row_bytes)))
            return false;
    }
    r_size = uint32_t(size);
    return true;
}
} // namespace

// Uses a palette when the bitmap can be reduced to one exactly and falls back to 24 bits
// otherwise, so a failed reduction is not an error here.
bool ZVBMPEncodeBitmap(const ZVImageBitmap *bitmap, ZVStreamHandle *stream, uint32_t &r_bytes_written)
{
    ZVImageIndexedBitmap *indexed = nullptr;
    if (!ZVImageBitmapReduceExact(bitmap, indexed))
        indexed = nullptr;
    uint8_t *row = nullptr;
    bool written = WriteBMP(bitmap, indexed, stream, row, r_bytes_written);
    ZVMemoryDeallocate(row);
    ZVImageIndexedBitmapFree(indexed);
    return written;
}

// Writes bare pixels, top row first, four bytes each, without header or padding. Formats 18 to 21
// pick the byte order from kOrders, so 20 gives RGBA; the range check must come before the table
// is indexed.
bool ZVRawEncodeBitmap(const ZVImageBitmap *bitmap, ZVStreamHandle *stream, uint32_t format,
                       uint32_t &r_bytes_written)
{
    static const ZVPixelRowConversion kOrders[] = {kZVPixelRowToARGB, kZVPixelRowToABGR, kZVPixelRowToRGBA,
                                                   kZVPixelRowToBGRA};
    uint64_t total = uint64_t(bitmap->width) * 4 * bitmap->height;
    uint8_t *row;
    if (format < 18 || format > 21 || total > UINT32_MAX || !ZVMemoryAllocate(size_t(bitmap->width) * 4, row))
        return false;
    bool written = true;
    for (uint32_t y = 0; y < bitmap->height && written; y++)
    {
        ZVPixelRowConvert(kOrders[format - 18], ZVImageBitmapRow(bitmap, y), row, bitmap->width);
        written = Write(stream, row, bitmap->width * 4);
    }
    ZVMemoryDeallocate(row);
    if (written)
        r_bytes_written = uint32_t(total);
    return written;
}

// Rows are padded only to whole bytes, and 2-bit indexes are possible, unlike in the BMP writer:
// 11 pixels with five colours take 4 bits each, 44 in all, hence 6 bytes. The palette itself is
// not written.
bool ZVRawEncodeIndexed(const ZVImageIndexedBitmap *indexed, ZVStreamHandle *stream, uint32_t &r_bytes_written)
{
    uint32_t bits = IndexBits(indexed->colour_count, 1);
    uint32_t row_bytes = uint32_t((uint64_t(bits) * indexed->width + 7) / 8);
    uint64_t total = uint64_t(row_bytes) * indexed->height;
    uint8_t *row;
    if (total > UINT32_MAX || !ZVMemoryAllocate(row_bytes, row))
        return false;
    bool written = true;
    for (uint32_t y = 0; y < indexed->height && written; y++)
    {
        ZVPackBits(indexed->pixels + size_t(y) * indexed->stride, indexed->width, bits, true, row);
        written = Write(stream, row, row_bytes);
    }
    ZVMemoryDeallocate(row);
    if (written)
        r_bytes_written = uint32_t(total);
    return written;
}

// There is no fallback as in ZVBMPEncodeBitmap: a bitmap that cannot be reduced exactly makes this
// fail with nothing written.
bool ZVRawEncodeBitmapIndexed(const ZVImageBitmap *bitmap, ZVStreamHandle *stream, uint32_t &r_bytes_written)
{
    ZVImageIndexedBitmap *indexed;
    if (!ZVImageBitmapReduceExact(bitmap, indexed))
        return false;
    bool written = ZVRawEncodeIndexed(indexed, stream, r_bytes_written);
    ZVImageIndexedBitmapFree(indexed);
    return written;
}
