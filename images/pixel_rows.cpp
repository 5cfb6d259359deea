// Row converters and bit packing.
#include "images/pixel_rows.h"

#include <cstring>

#include "system/stream.h"
#include "graphics/image_bitmap.h"

// Translates rows between pixel words and the byte layouts of files, packs small values into bytes
// and back, and buffers stream input for decoders. The row and bit functions keep no state and
// trust the caller to supply buffers that fit count. The reader holds its unread bytes between at
// and length; Peek refills the buffer when the two meet, and Next, Read and ReadLine all draw
// through it, so calls to them can be mixed without losing input.
void ZVPixelRowConvert(ZVPixelRowConversion conversion, const void *input, void *output, uint32_t count)
{
    const uint8_t *in = static_cast<const uint8_t *>(input);
    uint32_t *words = static_cast<uint32_t *>(output);
    const uint32_t *pixels = static_cast<const uint32_t *>(input);
    uint8_t *out = static_cast<uint8_t *>(output);
    for (uint32_t i = 0; i < count; i++)
    {
        // The enum lists the byte-input conversions first, so this comparison tells which kind the
        // input is. Byte rows must not be read as words: a gray row has one byte per pixel, and
        // pixels[i] would run past its end.
        uint32_t p = conversion >= kZVPixelRowToBGR ? pixels[i] : 0;
        uint8_t a = ZVPixelGetAlpha(p), r = ZVPixelGetRed(p), g = ZVPixelGetGreen(p), b = ZVPixelGetBlue(p);
        switch (conversion)
        {
        case kZVPixelRowFromRGB:
            words[i] = ZVPixelCompose(255, in[3 * i], in[3 * i + 1], in[3 * i + 2]);
            break;
        case kZVPixelRowFromBGR:
            words[i] = ZVPixelCompose(255, in[3 * i + 2], in[3 * i + 1], in[3 * i]);
            break;
        case kZVPixelRowFromBGRx:
            words[i] = ZVPixelCompose(255, in[4 * i + 2], in[4 * i + 1], in[4 * i]);
            break;
        case kZVPixelRowFromGray:
            words[i] = ZVPixelCompose(255, in[i], in[i], in[i]);
            break;
        case kZVPixelRowToBGR:
            out[3 * i] = b, out[3 * i + 1] = g, out[3 * i + 2] = r;
            break;
        case kZVPixelRowToRGB:
            out[3 * i] = r, out[3 * i + 1] = g, out[3 * i + 2] = b;
            break;
        case kZVPixelRowToRGBA:
            out[4 * i] = r, out[4 * i + 1] = g, out[4 * i + 2] = b, out[4 * i + 3] = a;
            break;
        case kZVPixelRowToBGRA:
            out[4 * i] = b, out[4 * i + 1] = g, out[4 * i + 2] = r, out[4 * i + 3] = a;
            break;
        case kZVPixelRowToARGB:
            out[4 * i] = a, out[4 * i + 1] = r, out[4 * i + 2] = g, out[4 * i + 3] = b;
            break;
        case kZVPixelRowToABGR:
            out[4 * i] = a, out[4 * i + 1] = b, out[4 * i + 2] = g, out[4 * i + 3] = r;
            break;
        }
    }
}

void ZVPackBits(const uint8_t *values, uint32_t count, uint32_t bits, bool most_significant_first, uint8_t *packed)
{
    // Bits must divide 8. With 2 bits, four values share a byte and the mask is 3.
    uint32_t per_byte = 8 / bits, mask = (1u << bits) - 1;
    for (uint32_t i = 0; i < count; i += per_byte)
    {
        uint32_t byte = 0;
        for (uint32_t j = 0; j < per_byte; j++)
        {
            // Slots past count in the last byte are filled with zero instead of reading beyond
            // values.
            uint32_t value = i + j < count ? values[i + j] & mask : 0;
            // With 2 bits, the values 1, 2, 3 pack to 0x6C when the first value takes the high
            // bits, and to 0x39 when it takes the low bits.
            uint32_t shift = most_significant_first ? 8 - bits * (j + 1) : bits * j;
            byte |= value << shift;
        }
        *packed++ = uint8_t(byte);
    }
}

void ZVUnpackBits(const uint8_t *packed, uint32_t count, uint32_t bits, bool most_significant_first, uint8_t *values)
{
    uint32_t per_byte = 8 / bits, mask = (1u << bits) - 1;
    for (uint32_t i = 0; i < count; i++)
    {
        uint32_t j = i % per_byte;
        uint32_t shift = most_significant_first ? 8 - bits * (j + 1) : bits * j;
        values[i] = uint8_t((packed[i / per_byte] >> shift) & mask);
    }
}

bool ZVByteReader::Peek(uint8_t &r_byte)
{
    if (at == length)
    {
        // Reached when each buffered byte has been taken, so a refill never overwrites unread
        // input. A short read is accepted as long as it brought at least one byte.
        at = length = 0;
        if (ZVStreamRead(buffer, sizeof(buffer), stream, length) == kZVStreamStatusError || length == 0)
            return false;
    }
    r_byte = buffer[at];
    return true;
}

bool ZVByteReader::Next(uint8_t &r_byte)
{
    if (!Peek(r_byte))
        return false;
    at++;
    return true;
}

bool ZVByteReader::Read(void *bytes, uint32_t count)
{
    uint8_t *out = static_cast<uint8_t *>(bytes);
    while (count > 0)
    {
        uint8_t byte;
        // Called for its refill alone; the byte is not used. Afterwards at is below length, so the
        // copy below moves at least one byte and the loop ends. On failure, the bytes copied so
        // far stay consumed.
        if (!Peek(byte))
            return false;
        uint32_t taken = length - at < count ? length - at : count;
        memcpy(out, buffer + at, taken);
        at += taken, out += taken, count -= taken;
    }
    return true;
}

bool ZVByteReader::ReadLine(char *line, uint32_t limit, uint32_t &r_length)
{
    uint32_t count = 0;
    uint8_t byte;
    bool any = false;
    // One place is kept for the closing zero. A longer line is split over calls: with limit 4,
    // "abcdef" and a line feed come back as "abc", "def" and then an empty line.
    while (count + 1 < limit && Next(byte))
    {
        // Set before the line feed test, so that an empty line counts as read and differs from the
        // end of the data.
        any = true;
        if (byte == '\n')
            break;
        line[count++] = char(byte);
    }
    if (count > 0 && line[count - 1] == '\r')
        count--;
    line[count] = 0;
    r_length = count;
    return any;
}
