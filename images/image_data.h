// The picture an image object holds itself: the bytes of a file format or the engine's own
// run-length form, with its palette, mask and planes. Created, freed and copied here; the
// run-length coding that fills it lives with the image's stored data.
#pragma once

#include <cstdint>

#include "script/exec_value.h"

enum : uint32_t
{
    kZVImageCompressionRLE = 0,
    kZVImageCompressionGIF = 0x20000,
    kZVImageCompressionJPEG = 0x40000,
    kZVImageCompressionPNG = 0x60000,
    kZVImageCompressionPicture = 0x400000,
};

struct ZVImageData
{
    uint32_t compression;
    uint8_t *data;
    uint32_t data_length;
    uint32_t width, height;
    uint32_t depth; // informative only: never stored or copied
    ZVColor *palette;
    uint32_t colour_count; // also the number of planes when there are planes
    uint8_t *mask;
    uint32_t mask_length;
    uint8_t **planes;       // colour_count buffers, or none
    uint32_t *plane_lengths; // colour_count lengths
    ZVDataRef text;          // once the text is read: the value that owns its block, or none
};

bool ZVImageDataCreate(uint32_t compression, ZVImageData *&r_data);
void ZVImageDataFree(ZVImageData *data);
bool ZVImageDataCopy(const ZVImageData *data, ZVImageData *&r_copy);
// The record's text (its data, else its first plane) as a value that takes the block over, so
// that scripts reading the text share the record's bytes; empty when it has none.
bool ZVImageDataGetText(ZVImageData *data, ZVDataRef &r_text);
