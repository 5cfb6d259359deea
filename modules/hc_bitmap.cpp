// The decoder of HyperCard's compressed 1-bit pictures: a byte code of row and byte
// instructions with a row transform (XOR with the rows above, or a running XOR along the row)
// applied to the rows that byte instructions complete.
//
// The output holds the image's rows and 64 spare rows; an instruction that would write past them
// ends the decoding with a log line and keeps what was decoded, as does an unknown opcode.
#include "modules/hc_import.h"

#include <cstring>

namespace
{

struct Decoder
{
    const uint8_t *in;
    uint32_t in_length, in_position = 0;
    uint32_t rowbytes, image_end, capacity;
    std::vector<uint8_t> &out;
    uint32_t position = 0;
    uint8_t transform = 0x89;

    uint32_t Line() const { return position / rowbytes; }
    // Room for count more bytes; logs and refuses when they would run past the spare rows.
    bool Room(uint32_t count)
    {
        if (count <= capacity - position)
            return true;
        ZVHcLog("Error: ran off end of image at offset %d line %d", int(in_position), int(Line()));
        return false;
    }
    const uint8_t *Row(uint32_t row) { return out.data() + size_t(row) * rowbytes; }
};

uint8_t Running(uint8_t x, uint32_t step)
{
    uint8_t result = 0;
    for (uint32_t shift = 0; shift < 8; shift += step)
        result ^= uint8_t(x >> shift);
    return result;
}

void XorWith(uint8_t *row, const uint8_t *other, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
        row[i] ^= other[i];
}

// The transform on a row that byte instructions completed. The first row has no row above and
// is not shifted; the bit-running forms apply there.
void Transform(Decoder &decoder, uint32_t row)
{
    uint32_t n = decoder.rowbytes;
    uint8_t *bytes = decoder.out.data() + size_t(row) * n;
    uint8_t t = decoder.transform;
    if (t == 0x89 || (row == 0 && t != 0x8C) || (row < 2 && (t == 0x8B || t == 0x8E)))
        return;
    switch (t)
    {
    case 0x88:
        for (uint32_t i = 2; i < n; i++)
            bytes[i] ^= bytes[i - 2];
        break;
    case 0x8A:
        XorWith(bytes, decoder.Row(row - 1), n);
        break;
    case 0x8B:
        XorWith(bytes, decoder.Row(row - 2), n);
        break;
    case 0x8C:
    case 0x8D:
    {
        uint8_t previous = 0;
        for (uint32_t i = 0; i < n; i++)
            previous = bytes[i] = Running(uint8_t(bytes[i] ^ uint8_t(previous << 7)), 1);
        if (t == 0x8D)
            XorWith(bytes, decoder.Row(row - 1), n);
        break;
    }
    case 0x8E:
    {
        uint8_t previous = 0;
        for (uint32_t i = 0; i < n; i++)
            previous = bytes[i] = Running(uint8_t(bytes[i] ^ uint8_t(previous << 6)), 2);
        XorWith(bytes, decoder.Row(row - 2), n);
        break;
    }
    case 0x8F:
        for (uint32_t i = 1; i < n; i++)
            bytes[i] ^= bytes[i - 1];
        break;
    default:
        break;
    }
}

// One byte from a byte instruction; a completed row is transformed.
void PutByte(Decoder &decoder, uint8_t value)
{
    decoder.out[decoder.position++] = value;
    if (decoder.position % decoder.rowbytes == 0)
        Transform(decoder, decoder.position / decoder.rowbytes - 1);
}

bool Zeros(Decoder &decoder, uint32_t count)
{
    if (!decoder.Room(count))
        return false;
    for (uint32_t i = 0; i < count; i++)
        PutByte(decoder, 0);
    return true;
}

// Bytes copied from the input; the input's end ends the decoding.
bool Copy(Decoder &decoder, uint32_t count)
{
    if (!decoder.Room(count))
        return false;
    for (uint32_t i = 0; i < count; i++)
    {
        if (decoder.in_position >= decoder.in_length)
            return false;
        PutByte(decoder, decoder.in[decoder.in_position++]);
    }
    return true;
}

} // namespace

void ZVHcDecodeBitmap(uint32_t width, const uint8_t *bytes, uint32_t length, uint32_t height, uint8_t (&patterns)[8],
                      std::vector<uint8_t> &r_rows)
{
    uint32_t rowbytes = (width + 31) / 32 * 4;
    r_rows.assign(size_t(height + 64) * rowbytes, 0);
    if (rowbytes == 0)
        return;
    Decoder decoder = {bytes, length, 0, rowbytes, height * rowbytes, (height + 64) * rowbytes, r_rows};
    uint32_t repeat = 1, pattern = 0;
    while (decoder.position < decoder.image_end && decoder.in_position < length)
    {
        uint32_t at = decoder.in_position;
        uint8_t op = bytes[decoder.in_position++];
        bool going = true;
        if (op == 0x00)
            continue;
        if (op < 0x80)
            going = Zeros(decoder, op & 0x0F) && Copy(decoder, op >> 4);
        else if (op >= 0x80 && op <= 0x86)
        {
            uint32_t rows = op == 0x80 ? 1 : repeat;
            if (op == 0x83)
            {
                if (decoder.in_position >= length)
                    break;
                patterns[pattern] = bytes[decoder.in_position++];
            }
            for (uint32_t r = 0; r < rows && going; r++)
            {
                if (!decoder.Room(rowbytes))
                {
                    going = false;
                    break;
                }
                uint8_t *row = r_rows.data() + decoder.position;
                switch (op)
                {
                case 0x80:
                    if (length - decoder.in_position < rowbytes)
                        going = false;
                    else
                    {
                        memcpy(row, bytes + decoder.in_position, rowbytes);
                        decoder.in_position += rowbytes;
                    }
                    break;
                case 0x81:
                    memset(row, 0, rowbytes);
                    break;
                case 0x82:
                    memset(row, 0xFF, rowbytes);
                    break;
                case 0x83:
                case 0x84:
                    memset(row, patterns[pattern], rowbytes);
                    pattern = (pattern + 1) % 8;
                    break;
                case 0x85:
                case 0x86:
                {
                    uint32_t back = (op == 0x85 ? 1 : 2) * rowbytes;
                    if (decoder.position >= back)
                        memcpy(row, row - back, rowbytes);
                    else
                        memset(row, 0, rowbytes);
                    break;
                }
                default:
                    break;
                }
                if (going)
                    decoder.position += rowbytes;
            }
            repeat = 1;
        }
        else if (op == 0x87 || (op >= 0x90 && op <= 0x9F))
        {
            ZVHcLog("Unknown BMAP opcode %x at offset %d, line %d", op, int(at), int(decoder.Line()));
            going = false;
        }
        else if (op >= 0x88 && op <= 0x8F)
            decoder.transform = op;
        else if (op >= 0xA0 && op <= 0xBF)
            repeat = op & 0x1F;
        else if (op >= 0xC0 && op <= 0xDF)
            going = Copy(decoder, (op & 0x1F) * 8u);
        else
            going = Zeros(decoder, (op & 0x1F) * 16u);
        if (!going)
            break;
    }
}
