// The run-length forms of an image's stored picture. The colour count of the record picks the
// form: 0 is every pixel in the 32-bit code, 1 to 8 are 1-bit planes (one per colour), 9 to 16
// are 4-bit indexes two to a byte (first pixel low), more are byte indexes. A 1-bit mask, set
// where opaque, carries transparency in every form; the alpha bytes of the 32-bit form are
// never read back. Encoders size their output for the worst case and shrink it once.
#include "images/image_record.h"

#include <cstring>

#include "foundation/memory.h"
#include "graphics/image_bitmap.h"
#include "images/pixel_rows.h"

namespace
{
// The count sits in the low seven bits of the control byte, so 127 is the longest packet. An input
// of 128 equal bytes v is therefore coded as FF v and then 01 v, the last byte going out as a
// literal.
constexpr uint32_t kMaximumPacket = 127;

// Shrinks a coder's buffer to the length it used.
bool FinishCode(uint8_t *buffer, uint32_t used, uint8_t *&r_code, uint32_t &r_length)
{
    // An empty code still gets a one-byte block. If the reallocation fails, the old buffer is
    // still ours and is freed here, and neither result is written.
    uint8_t *shrunk;
    if (!ZVMemoryReallocate(buffer, used == 0 ? 1 : used, shrunk))
    {
        ZVMemoryDeallocate(buffer);
        return false;
    }
    r_code = shrunk;
    r_length = used;
    return true;
}

// Shifts put the most significant byte first on any host: 0x11223344 becomes 11 22 33 44. The
// value arrives by copy, so RLE32Code may write over the very word it has just read.
void PutWord(uint8_t *out, uint32_t value)
{
    out[0] = uint8_t(value >> 24), out[1] = uint8_t(value >> 16), out[2] = uint8_t(value >> 8), out[3] = uint8_t(value);
}

uint32_t GetWord(const uint8_t *in) { return uint32_t(in[0]) << 24 | uint32_t(in[1]) << 16 | uint32_t(in[2]) << 8 | in[3]; }

// Keeps the high byte of each channel, so 0xABCD becomes 0xAB. Alpha is 255 here because
// transparency is left to ApplyMask, which runs after the colours are placed.
uint32_t PaletteOpaquePixel(const ZVColor &colour)
{
    return ZVPixelCompose(255, uint8_t(colour.red >> 8), uint8_t(colour.green >> 8), uint8_t(colour.blue >> 8));
}

} // namespace

// At each position two equal bytes start a run; otherwise a literal collects bytes until a pair
// begins. For 5 5 5 7 8 the output is 83 05, then 02 07 08. An empty input gives a code of length
// 0.
bool ZVRLE8Encode(const uint8_t *bytes, uint32_t length, uint8_t *&r_code, uint32_t &r_length)
{
    // A lone byte takes two bytes of code, so short inputs need more than half again their length.
    uint8_t *out;
    if (!ZVMemoryAllocate(size_t(length) + length / 2 + 2, out))
        return false;
    uint32_t used = 0, i = 0;
    while (i < length)
    {
        if (i + 1 < length && bytes[i + 1] == bytes[i])
        {
            uint32_t count = 1;
            while (i + count < length && count < kMaximumPacket && bytes[i + count] == bytes[i])
                count++;
            out[used++] = uint8_t(count | 0x80);
            out[used++] = bytes[i];
            i += count;
            continue;
        }
        uint32_t count = 1;
        // Stops before a pair so that the pair can open its own run. The end test comes first,
        // both to let the final byte join the literal and to keep bytes[i + count + 1] from being
        // read past the input.
        while (i + count < length && count < kMaximumPacket &&
               (i + count + 1 == length || bytes[i + count] != bytes[i + count + 1]))
            count++;
        out[used++] = uint8_t(count);
        memcpy(out + used, bytes + i, count);
        used += count;
        i += count;
    }
    return FinishCode(out, used, r_code, r_length);
}

// Code that ends early is not an error: the answer is true and the rest of output keeps what it
// held, so callers start from a cleared buffer. A count of zero also passes; 80 followed by a
// value writes nothing but uses up the value byte.
bool ZVRLE8Decode(const uint8_t *code, uint32_t code_length, uint8_t *output, uint32_t capacity)
{
    uint32_t at = 0, written = 0;
    while (at < code_length)
    {
        uint8_t control = code[at++];
        uint32_t n = control & 0x7f;
        // written stays at or below capacity, so this subtraction cannot wrap.
        if (n > capacity - written)
            return false;
        if (control & 0x80)
        {
            if (at == code_length)
                return false;
            memset(output + written, code[at++], n);
        }
        else
        {
            if (n > code_length - at)
                return false;
            memcpy(output + written, code + at, n);
            at += n;
        }
        written += n;
    }
    return true;
}

namespace
{
// The worst case of the 32-bit code over n words: every literal ended early by a run is paid
// for by that run; one more control byte covers the literal the last value may start.
size_t RLE32Bound(uint32_t n) { return size_t(n) * 4 + n / kMaximumPacket + 2; }

// Codes n words into out and answers the bytes used. Before the packet at word i it has used at
// most 4i + i / kMaximumPacket + 1 bytes, and each word is read before its own packet bytes are
// written, so the words may lie in out itself from any offset of at least the bound's excess.
uint32_t RLE32Code(const uint32_t *values, uint32_t n, uint8_t *out)
{
    // Three different values A B C show the split: the literal takes A and B, C has no follower to
    // compare with and opens its own, giving 02 A B 01 C. That is 14 bytes, exactly RLE32Bound(3)
    // = 12 + 0 + 2.
    uint32_t used = 0, i = 0;
    while (i < n)
    {
        if (i + 1 < n && values[i + 1] == values[i])
        {
            uint32_t count = 1;
            while (i + count < n && count < kMaximumPacket && values[i + count] == values[i])
                count++;
            // Read before anything is written: when the words lie in the same block, the five
            // bytes of this packet may cover values[i].
            uint32_t value = values[i];
            out[used++] = uint8_t(count | 0x80);
            PutWord(out + used, value);
            used += 4;
            i += count;
            continue;
        }
        // The last value joins a literal only when it starts one.
        uint32_t count = 1;
        while (i + count + 1 < n && count < kMaximumPacket && values[i + count] != values[i + count + 1])
            count++;
        out[used++] = uint8_t(count);
        for (uint32_t k = 0; k < count; k++, used += 4)
            PutWord(out + used, values[i + k]);
        i += count;
    }
    return used;
}
} // namespace

bool ZVRLE32Encode(const uint32_t *values, uint32_t byte_length, uint8_t *&r_code, uint32_t &r_length)
{
    // Bytes beyond the last whole word are dropped. With no words the bound is still 2, so the
    // allocation is not empty.
    uint32_t n = byte_length / 4;
    uint8_t *out;
    if (!ZVMemoryAllocate(RLE32Bound(n), out))
        return false;
    return FinishCode(out, RLE32Code(values, n, out), r_code, r_length);
}

bool ZVRLE32EncodeInPlace(uint32_t *x_values, uint32_t byte_length, uint8_t *&r_code, uint32_t &r_length)
{
    // The words move up by the bound's excess (whole words, so they stay aligned), and the code
    // is written from the start of the same block.
    uint32_t n = byte_length / 4;
    // For 1000 words the excess is 1000 / 127 + 2 = 9 bytes, rounded up to 12. This head start
    // keeps the writer behind the reader; with a gap below the excess, packets could overwrite
    // words not yet read.
    size_t offset = (RLE32Bound(n) - size_t(n) * 4 + 3) & ~size_t(3);
    uint8_t *block;
    if (!ZVMemoryReallocate(reinterpret_cast<uint8_t *>(x_values), size_t(n) * 4 + offset, block))
    {
        ZVMemoryDeallocate(x_values);
        return false;
    }
    // Source and target overlap as soon as the words are longer than the offset, hence memmove.
    // The move has to finish before RLE32Code starts filling the front of the block.
    memmove(block + offset, block, size_t(n) * 4);
    uint32_t used = RLE32Code(reinterpret_cast<const uint32_t *>(block + offset), n, block);
    return FinishCode(block, used, r_code, r_length);
}

bool ZVRLE32Decode(const uint8_t *code, uint32_t code_length, uint32_t *output, uint32_t capacity)
{
    // room counts whole words, so an odd tail of capacity is not used. As in the 8-bit decoder,
    // code that ends early succeeds and leaves the remaining words as they were.
    uint32_t at = 0, written = 0, room = capacity / 4;
    while (at < code_length)
    {
        uint8_t control = code[at++];
        uint32_t n = control & 0x7f;
        if (n > room - written)
            return false;
        if (control & 0x80)
        {
            if (code_length - at < 4)
                return false;
            uint32_t value = GetWord(code + at);
            at += 4;
            for (uint32_t k = 0; k < n; k++)
                output[written + k] = value;
        }
        else
        {
            if (uint64_t(n) * 4 > code_length - at)
                return false;
            for (uint32_t k = 0; k < n; k++, at += 4)
                output[written + k] = GetWord(code + at);
        }
        written += n;
    }
    return true;
}

bool ZVRLE8EncodeRows(const uint8_t *rows, uint32_t row_bytes, uint32_t row_count, uint8_t *&r_code,
                      uint32_t &r_length)
{
    uint32_t padded = (row_bytes + 3) & ~3u;
    uint64_t total = uint64_t(padded) * row_count;
    // Half the 32-bit range leaves headroom for code that comes out longer than its input, since
    // the coder counts its output in 32 bits.
    if (total > UINT32_MAX / 2)
        return false;
    if (padded == row_bytes)
        return ZVRLE8Encode(rows, uint32_t(total), r_code, r_length);
    uint8_t *copy;
    if (!ZVMemoryNewArray(uint32_t(total), copy))
        return false;
    // A row of 5 bytes takes 8 in the copy. Just row_bytes are written, so the padding relies on
    // the new array starting out as zeroes.
    for (uint32_t y = 0; y < row_count; y++)
        memcpy(copy + size_t(y) * padded, rows + size_t(y) * row_bytes, row_bytes);
    bool ok = ZVRLE8Encode(copy, uint32_t(total), r_code, r_length);
    ZVMemoryDeleteArray(copy);
    return ok;
}

bool ZVRLE8DecodeRows(const uint8_t *code, uint32_t code_length, uint32_t row_bytes, uint32_t row_count,
                      uint8_t *output, uint32_t capacity)
{
    if (uint64_t(row_bytes) * row_count > capacity)
        return false;
    uint32_t padded = (row_bytes + 3) & ~3u;
    if (padded == row_bytes)
        return ZVRLE8Decode(code, code_length, output, row_bytes * row_count);
    uint64_t total = uint64_t(padded) * row_count;
    uint8_t *rows;
    if (total > UINT32_MAX || !ZVMemoryNewArray(uint32_t(total), rows))
        return false;
    // Here the padding is stripped after a complete decode, so a bad code leaves output untouched,
    // whereas the direct path above may already have written part of it.
    bool ok = ZVRLE8Decode(code, code_length, rows, uint32_t(total));
    for (uint32_t y = 0; ok && y < row_count; y++)
        memcpy(output + size_t(y) * row_bytes, rows + size_t(y) * padded, row_bytes);
    ZVMemoryDeleteArray(rows);
    return ok;
}

// Fills all planes in one pass, picking the plane by index. Bits run from the top of each byte:
// pixel 10 is byte 1, bit 0x80 >> 2 = 0x20. Bits are just OR-ed in, so the array must start as
// zeroes, and indexes outside the range leave no mark.
bool ZVPlanesFromIndexed(const ZVImageIndexedBitmap *indexed, uint32_t first, uint32_t count, uint8_t *&r_planes,
                         uint32_t &r_row_bytes)
{
    uint32_t row_bytes = ZVImagePlaneRowBytes(indexed->width);
    size_t plane_bytes = size_t(row_bytes) * indexed->height;
    uint8_t *planes;
    if (plane_bytes * count > UINT32_MAX || !ZVMemoryNewArray(uint32_t(plane_bytes * count), planes))
        return false;
    for (uint32_t y = 0; y < indexed->height; y++)
    {
        const uint8_t *indexes = indexed->pixels + size_t(y) * indexed->stride;
        for (uint32_t x = 0; x < indexed->width; x++)
        {
            uint32_t k = uint32_t(indexes[x]) - first;
            if (indexes[x] >= first && k < count)
                planes[k * plane_bytes + size_t(y) * row_bytes + (x >> 3)] |= uint8_t(0x80 >> (x & 7));
        }
    }
    r_planes = planes;
    r_row_bytes = row_bytes;
    return true;
}

// Clear bits leave their pixels alone, which lets DecodePlanes lay one colour after another on the
// same bitmap. Where two planes share a bit, the later one wins.
void ZVPlaneExpand(ZVImageBitmap *bitmap, const uint8_t *bits, uint32_t row_bytes, uint32_t pixel)
{
    for (uint32_t y = 0; y < bitmap->height; y++)
    {
        uint32_t *row = ZVImageBitmapRow(bitmap, y);
        const uint8_t *row_bits = bits + size_t(y) * row_bytes;
        for (uint32_t x = 0; x < bitmap->width; x++)
            if (row_bits[x >> 3] & (0x80 >> (x & 7)))
                row[x] = pixel;
    }
}

namespace
{
// The record of the bitmap; with consume, the bitmap is freed, and the 32-bit form takes its
// pixel block once the mask, which reads the alpha, is made.
bool DataFromBitmap(ZVImageBitmap *bitmap, bool consume, ZVImageData *&r_data)
{
    // Consumed, the indexes take the bitmap's own block, before the planes are made.
    ZVImageIndexedBitmap *indexed;
    // If the reduction succeeds, the indexed result is final: a failure there does not fall back
    // to the 32-bit form. If it does not, the bitmap is still read below, so the in-place variant
    // has to leave it intact.
    if (consume ? ZVImageBitmapReduceExactInPlace(bitmap, indexed) : ZVImageBitmapReduceExact(bitmap, indexed))
    {
        bool ok = ZVImageDataFromIndexed(indexed, r_data);
        ZVImageIndexedBitmapFree(indexed);
        return ok;
    }
    ZVImageData *data = nullptr;
    // Whole strides are coded, and the decoder measures its room the same way, so both sides need
    // the same stride for a given width. The limit keeps the code, which can exceed the pixels by
    // a few bytes per thousand words, within 32 bits.
    uint64_t pixel_bytes = uint64_t(bitmap->stride) * bitmap->height;
    bool ok = ZVImageDataCreate(kZVImageCompressionRLE, data) && pixel_bytes <= UINT32_MAX / 2;
    if (ok)
    {
        data->width = bitmap->width;
        data->height = bitmap->height;
        data->depth = 32;
    }
    // Without transparency no mask is stored, and the decoder then makes every pixel opaque. The
    // mask must be made before the consuming branch below, which overwrites the alpha bytes with
    // code.
    if (ok && ZVImageBitmapHasTransparency(bitmap))
    {
        uint32_t row_bytes = ZVImagePlaneRowBytes(bitmap->width);
        uint8_t *mask;
        ok = ZVMemoryNewArray(row_bytes * bitmap->height, mask);
        if (ok)
        {
            ZVImageBitmapMaskFromAlpha(bitmap, mask, row_bytes, 0);
            ok = ZVRLE8EncodeRows(mask, row_bytes, bitmap->height, data->mask, data->mask_length);
            ZVMemoryDeleteArray(mask);
        }
    }
    if (consume)
    {
        // Detached first, so that freeing the bitmap does not take the pixels along. The block
        // then passes to the in-place encoder, which keeps or frees it, or is freed below when an
        // earlier step failed.
        uint32_t *pixels = bitmap->pixels;
        bitmap->pixels = nullptr;
        ZVImageBitmapFree(bitmap);
        if (ok)
            ok = ZVRLE32EncodeInPlace(pixels, uint32_t(pixel_bytes), data->data, data->data_length);
        else
            ZVMemoryDeallocate(pixels);
    }
    else if (ok)
        ok = ZVRLE32Encode(bitmap->pixels, uint32_t(pixel_bytes), data->data, data->data_length);
    if (!ok)
    {
        ZVImageDataFree(data);
        return false;
    }
    r_data = data;
    return true;
}
} // namespace

bool ZVImageDataFromBitmap(const ZVImageBitmap *bitmap, ZVImageData *&r_data)
{
    return DataFromBitmap(const_cast<ZVImageBitmap *>(bitmap), false, r_data);
}

bool ZVImageDataFromBitmapConsumed(ZVImageBitmap *&x_bitmap, ZVImageData *&r_data)
{
    // The caller's pointer is cleared before any work, so it is null after a failure too.
    ZVImageBitmap *bitmap = x_bitmap;
    x_bitmap = nullptr;
    return DataFromBitmap(bitmap, true, r_data);
}

namespace
{
// Codes each of count planes of plane_bytes row-wise into the record's plane list.
bool CodePlanes(ZVImageData *data, const uint8_t *planes, uint32_t row_bytes, uint32_t height, uint32_t count)
{
    if (!ZVMemoryNewArray(count, data->planes) || !ZVMemoryNewArray(count, data->plane_lengths))
        return false;
    size_t plane_bytes = size_t(row_bytes) * height;
    for (uint32_t i = 0; i < count; i++)
        if (!ZVRLE8EncodeRows(planes + i * plane_bytes, row_bytes, height, data->planes[i], data->plane_lengths[i]))
            return false;
    return true;
}

// The transparent colour gets no plane or index of its own: the last colour moves into its slot
// and the mask tells the two apart. With n = 5 and t = 1, k is 4, colour 4 is stored as 1, and
// palette entries 1 and 4 trade places at the end. A false answer leaves a partly filled record
// for the caller to free.
bool FillFromIndexed(const ZVImageIndexedBitmap *indexed, ZVImageData *data)
{
    uint32_t n = indexed->colour_count, t = indexed->transparent_index;
    uint32_t w = indexed->width, h = indexed->height;
    // A transparent index at or above the colour count means that no colour is transparent.
    bool transparent = t < n;
    uint32_t k = transparent ? n - 1 : n;
    if (n == 0 || !ZVMemoryAllocateCopy(indexed->palette, size_t(n) * sizeof(ZVColor), data->palette))
        return false;
    uint32_t mask_row_bytes = ZVImagePlaneRowBytes(w);
    if (k == 0)
    {
        // Only the transparent colour: an empty plane and an empty mask.
        uint8_t *bits;
        if (!ZVMemoryNewArray(mask_row_bytes * h, bits))
            return false;
        bool ok = ZVRLE8EncodeRows(bits, mask_row_bytes, h, data->mask, data->mask_length) &&
                  ZVMemoryNewArray(1, data->planes) && ZVMemoryNewArray(1, data->plane_lengths);
        ZVMemoryDeleteArray(bits);
        if (!ok)
            return false;
        // The count is 1 although no colour is visible, as 0 would select the 32-bit form. Plane
        // and mask are both all clear and equally long, so the mask's code is copied instead of
        // being made again.
        data->colour_count = 1;
        if (!ZVMemoryAllocateCopy(data->mask, data->mask_length, data->planes[0]))
            return false;
        data->plane_lengths[0] = data->mask_length;
        return true;
    }
    if (k > 8)
    {
        // An odd last pixel takes a byte to itself: a width of 5 gives 3 bytes. The test uses k,
        // not n, so 17 colours with one transparent still fit in four bits.
        uint32_t row_bytes = k > 16 ? w : (w + 1) / 2;
        uint8_t *block, *row;
        if (!ZVMemoryNewArray(row_bytes * h, block))
            return false;
        if (!ZVMemoryNewArray(w, row))
        {
            ZVMemoryDeleteArray(block);
            return false;
        }
        for (uint32_t y = 0; y < h; y++)
        {
            const uint8_t *indexes = indexed->pixels + size_t(y) * indexed->stride;
            // The last colour is renumbered to the slot it takes in the palette. With n = 17 and t
            // = 3, pixels of 16 become 3, which also brings them within four bits. If the
            // transparent colour is itself the last, its pixels become 0. Transparent pixels
            // numbered t stay as they are, since the mask removes them on decoding.
            for (uint32_t x = 0; x < w; x++)
                row[x] = transparent && indexes[x] == k ? uint8_t(k == t ? 0 : t) : indexes[x];
            if (k > 16)
                memcpy(block + size_t(y) * row_bytes, row, w);
            else
                ZVPackBits(row, w, 4, false, block + size_t(y) * row_bytes);
        }
        ZVMemoryDeleteArray(row);
        // One stream covers the whole block without row padding, so runs may cross from row to
        // row. DecodeIndexes has to use the same row length.
        bool ok = ZVRLE8Encode(block, row_bytes * h, data->data, data->data_length);
        ZVMemoryDeleteArray(block);
        if (!ok)
            return false;
        data->colour_count = k;
        if (transparent)
        {
            uint8_t *bits;
            uint32_t ignored;
            if (!ZVPlanesFromIndexed(indexed, t, 1, bits, ignored))
                return false;
            // The plane marks transparent pixels and the mask wants opaque ones. Spare bits past
            // the width turn to 1 as well, but ApplyMask does not look at them.
            for (uint32_t i = 0; i < mask_row_bytes * h; i++)
                bits[i] = uint8_t(~bits[i]);
            ok = ZVRLE8EncodeRows(bits, mask_row_bytes, h, data->mask, data->mask_length);
            ZVMemoryDeleteArray(bits);
            if (!ok)
                return false;
        }
    }
    else
    {
        uint8_t *planes;
        uint32_t row_bytes;
        // Makes all n planes, the transparent one included, so up to nine.
        if (!ZVPlanesFromIndexed(indexed, 0, n, planes, row_bytes))
            return false;
        size_t plane_bytes = size_t(row_bytes) * h;
        bool ok = true;
        if (transparent)
        {
            uint8_t *mask_bits = planes + t * plane_bytes;
            for (size_t i = 0; i < plane_bytes; i++)
                mask_bits[i] = uint8_t(~mask_bits[i]);
            // The mask has to be coded before the copy below replaces its bits with plane k. When
            // t equals k nothing needs to move, as CodePlanes stops short of plane k.
            ok = ZVRLE8EncodeRows(mask_bits, row_bytes, h, data->mask, data->mask_length);
            // The last colour's plane takes the transparent colour's place.
            if (t != k)
                memcpy(mask_bits, planes + k * plane_bytes, plane_bytes);
        }
        ok = ok && CodePlanes(data, planes, row_bytes, h, k);
        data->colour_count = k;
        ZVMemoryDeleteArray(planes);
        if (!ok)
            return false;
    }
    // Brings the palette in line with the renumbered pixels of either form. The transparent colour
    // ends up at entry k, just past those the decoder looks up.
    if (transparent && t != k)
    {
        ZVColor swap = data->palette[t];
        data->palette[t] = data->palette[n - 1];
        data->palette[n - 1] = swap;
    }
    return true;
}
} // namespace

bool ZVImageDataFromIndexed(const ZVImageIndexedBitmap *indexed, ZVImageData *&r_data)
{
    ZVImageData *data;
    if (!ZVImageDataCreate(kZVImageCompressionRLE, data))
        return false;
    data->width = indexed->width;
    data->height = indexed->height;
    data->depth = 8;
    if (!FillFromIndexed(indexed, data))
    {
        ZVImageDataFree(data);
        return false;
    }
    r_data = data;
    return true;
}

namespace
{
bool DecodeIndexes(const ZVImageData *data, ZVImageBitmap *bitmap)
{
    uint32_t w = data->width, h = data->height, count = data->colour_count;
    if (data->palette == nullptr)
        return false;
    uint32_t row_bytes = count > 16 ? w : (w + 1) / 2;
    // row starts as null because the clean-up at the end is shared and also runs when its
    // allocation has failed.
    uint8_t *block, *row = nullptr;
    if (!ZVMemoryNewArray(row_bytes * h, block))
        return false;
    // The unpacked row needs its own buffer: four-bit rows are half as long as their pixels.
    bool ok = ZVMemoryNewArray(w, row);
    ok = ok && ZVRLE8Decode(data->data, data->data_length, block, row_bytes * h);
    for (uint32_t y = 0; ok && y < h; y++)
    {
        const uint8_t *packed = block + size_t(y) * row_bytes;
        if (count > 16)
            memcpy(row, packed, w);
        else
            ZVUnpackBits(packed, w, 4, false, row);
        uint32_t *pixels = ZVImageBitmapRow(bitmap, y);
        // The palette is read for indexes below the colour count alone. Packed rows need the test
        // too: with 9 colours, four bits can still hold 15.
        for (uint32_t x = 0; x < w; x++)
            pixels[x] = row[x] < count ? PaletteOpaquePixel(data->palette[row[x]]) : 0;
    }
    ZVMemoryDeleteArray(row);
    ZVMemoryDeleteArray(block);
    return ok;
}

bool DecodePlanes(const ZVImageData *data, ZVImageBitmap *bitmap)
{
    if (data->palette == nullptr)
        return false;
    // A record without a plane list leaves the cleared bitmap as it is, and a missing single plane
    // is skipped below; a missing palette is a failure.
    if (data->planes == nullptr)
        return true;
    uint32_t row_bytes = ZVImagePlaneRowBytes(data->width), capacity = row_bytes * data->height;
    uint8_t *bits;
    if (!ZVMemoryNewArray(capacity, bits))
        return false;
    bool ok = true;
    for (uint32_t i = 0; ok && i < data->colour_count; i++)
    {
        if (data->planes[i] == nullptr || data->plane_lengths[i] == 0)
            continue;
        // The buffer serves each plane in turn and a short code leaves its tail unwritten, so
        // without this, bits of the previous colour would show through.
        memset(bits, 0, capacity);
        ok = ZVRLE8DecodeRows(data->planes[i], data->plane_lengths[i], row_bytes, data->height, bits, capacity);
        if (ok)
            ZVPlaneExpand(bitmap, bits, row_bytes, PaletteOpaquePixel(data->palette[i]));
    }
    ZVMemoryDeleteArray(bits);
    return ok;
}

// A set bit keeps the colour and forces alpha to 255; a clear bit wipes the whole pixel to 0. The
// result therefore holds no partial alpha.
bool ApplyMask(const ZVImageData *data, ZVImageBitmap *bitmap)
{
    uint32_t row_bytes = ZVImagePlaneRowBytes(data->width), capacity = row_bytes * data->height;
    uint8_t *bits;
    if (!ZVMemoryNewArray(capacity, bits))
        return false;
    bool ok = ZVRLE8DecodeRows(data->mask, data->mask_length, row_bytes, data->height, bits, capacity);
    for (uint32_t y = 0; ok && y < data->height; y++)
    {
        uint32_t *row = ZVImageBitmapRow(bitmap, y);
        const uint8_t *row_bits = bits + size_t(y) * row_bytes;
        for (uint32_t x = 0; x < data->width; x++)
            row[x] = row_bits[x >> 3] & (0x80 >> (x & 7)) ? row[x] | 0xFF000000 : 0;
    }
    ZVMemoryDeleteArray(bits);
    if (ok)
        ZVImageBitmapCheckTransparency(bitmap);
    return ok;
}
} // namespace

bool ZVImageDataDecodeRLE(const ZVImageData *data, ZVImageBitmap *&r_bitmap)
{
    ZVImageBitmap *bitmap;
    if (!ZVImageBitmapSizeIsAcceptable(data->width, data->height) ||
        !ZVImageBitmapCreate(data->width, data->height, bitmap))
        return false;
    // Records need not cover every pixel; what they leave out is transparent black.
    ZVImageBitmapClear(bitmap);
    bool ok;
    // The three branches fill in colours; alpha is settled afterwards, by the mask or by the loop
    // that follows it.
    if (data->colour_count == 0)
        ok = ZVRLE32Decode(data->data, data->data_length, bitmap->pixels, bitmap->stride * bitmap->height);
    else if (data->colour_count > 8)
        ok = DecodeIndexes(data, bitmap);
    else
        ok = DecodePlanes(data, bitmap);
    if (ok && data->mask != nullptr && data->mask_length != 0)
        ok = ApplyMask(data, bitmap);
    else if (ok)
    {
        // Alpha becomes 255 throughout, whatever the packets carried, so both flags can be cleared
        // without examining the pixels.
        for (uint32_t y = 0; y < bitmap->height; y++)
        {
            uint32_t *row = ZVImageBitmapRow(bitmap, y);
            for (uint32_t x = 0; x < bitmap->width; x++)
                row[x] |= 0xFF000000;
        }
        bitmap->has_transparency = false;
        bitmap->has_partial_alpha = false;
    }
    if (!ok)
    {
        ZVImageBitmapFree(bitmap);
        return false;
    }
    r_bitmap = bitmap;
    return true;
}
