// The image's own stored picture in the engine's run-length forms: the 8-bit and 32-bit packet
// codes, the row-wise code of 1-bit planes and masks, and the encoding of a bitmap into an image
// data record and back. Stack files written long ago carry these forms, so the byte layout is
// fixed: a control byte whose top bit makes a run, low seven bits a count.
#pragma once

#include <cstdint>

#include "images/image_data.h"

struct ZVImageBitmap;
struct ZVImageIndexedBitmap;

// Packets over bytes; the new buffer is the caller's to free.
bool ZVRLE8Encode(const uint8_t *bytes, uint32_t length, uint8_t *&r_code, uint32_t &r_length);
// False on a packet that overflows the output or is cut short by the end of the code.
bool ZVRLE8Decode(const uint8_t *code, uint32_t code_length, uint8_t *output, uint32_t capacity);

// Packets over pixel words, written most significant byte first.
bool ZVRLE32Encode(const uint32_t *values, uint32_t byte_length, uint8_t *&r_code, uint32_t &r_length);
// The same code written over the words' own block (one of the memory functions), which it takes
// over: the block becomes the code, or is freed when that fails.
bool ZVRLE32EncodeInPlace(uint32_t *x_values, uint32_t byte_length, uint8_t *&r_code, uint32_t &r_length);
bool ZVRLE32Decode(const uint8_t *code, uint32_t code_length, uint32_t *output, uint32_t capacity);

// One 8-bit stream over rows padded with zero bytes to a multiple of 4.
bool ZVRLE8EncodeRows(const uint8_t *rows, uint32_t row_bytes, uint32_t row_count, uint8_t *&r_code,
                      uint32_t &r_length);
bool ZVRLE8DecodeRows(const uint8_t *code, uint32_t code_length, uint32_t row_bytes, uint32_t row_count,
                      uint8_t *output, uint32_t capacity);

// Bytes per row of a 1-bit plane or mask: whole bytes rounded up to a multiple of 4.
inline uint32_t ZVImagePlaneRowBytes(uint32_t width) { return ((width + 7) / 8 + 3) & ~3u; }

bool ZVImageDataFromBitmap(const ZVImageBitmap *bitmap, ZVImageData *&r_data);
// The same record made from a bitmap it uses up (null on return, whatever the result): the 32-bit
// form is coded over the bitmap's own pixels, so a large picture is never held twice.
bool ZVImageDataFromBitmapConsumed(ZVImageBitmap *&x_bitmap, ZVImageData *&r_data);
bool ZVImageDataFromIndexed(const ZVImageIndexedBitmap *indexed, ZVImageData *&r_data);
// A bitmap of the record's size; pixels no packet covers stay transparent black.
bool ZVImageDataDecodeRLE(const ZVImageData *data, ZVImageBitmap *&r_bitmap);

// count 1-bit images of the pixels whose index is first + k, one after the other.
bool ZVPlanesFromIndexed(const ZVImageIndexedBitmap *indexed, uint32_t first, uint32_t count, uint8_t *&r_planes,
                         uint32_t &r_row_bytes);
// Writes the pixel into every pixel whose bit is set.
void ZVPlaneExpand(ZVImageBitmap *bitmap, const uint8_t *bits, uint32_t row_bytes, uint32_t pixel);
