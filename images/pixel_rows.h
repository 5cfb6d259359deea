// Rows of pixels in the byte layouts of files, and values of 1, 2, 4 or 8 bits packed into bytes:
// what the BMP, netpbm, XBM, XPM, X window dump and raw codecs read and write.
#pragma once

#include <cstdint>

class ZVStreamHandle;

typedef uint32_t ZVPixelRowConversion;
enum : ZVPixelRowConversion
{
    // Bytes to pixel words, opaque.
    kZVPixelRowFromRGB,
    kZVPixelRowFromBGR,
    kZVPixelRowFromBGRx, // the fourth byte ignored
    kZVPixelRowFromGray,
    // Pixel words to bytes.
    kZVPixelRowToBGR,
    kZVPixelRowToRGB,
    kZVPixelRowToRGBA,
    kZVPixelRowToBGRA,
    kZVPixelRowToARGB,
    kZVPixelRowToABGR,
};

// Converts count pixels; from bytes into words, or from words into bytes.
void ZVPixelRowConvert(ZVPixelRowConversion conversion, const void *input, void *output, uint32_t count);

// One byte per value in, count values of bits (1, 2, 4 or 8) each out; the last byte is written
// with zero padding.
void ZVPackBits(const uint8_t *values, uint32_t count, uint32_t bits, bool most_significant_first, uint8_t *packed);
void ZVUnpackBits(const uint8_t *packed, uint32_t count, uint32_t bits, bool most_significant_first, uint8_t *values);

// Bytes taken from a buffer over a stream, for decoders that read a byte or a line at a time.
struct ZVByteReader
{
    ZVStreamHandle *stream;
    uint8_t buffer[4096];
    uint32_t at, length;

    // False at the end of the data or on a read failure.
    bool Peek(uint8_t &r_byte);
    bool Next(uint8_t &r_byte);
    bool Read(void *bytes, uint32_t count);
    // Up to limit - 1 bytes, to a line feed (not kept) or the end; ends the text with a zero byte.
    // False when nothing was left to read.
    bool ReadLine(char *line, uint32_t limit, uint32_t &r_length);
};
