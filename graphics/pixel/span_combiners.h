// Span combiners: blend a rectangle of premultiplied source pixels into a rectangle of
// destination pixels with one ink and one opacity. One table of 50 (indexed by ink) serves
// destinations with alpha, one opaque destinations. Strides are byte distances between row
// starts (multiples of 4, negative for rows stored bottom-up); callers pass rectangles inside
// both buffers, and nothing is checked.
#pragma once

#include <cstdint>

typedef void (*ZVSurfaceCombiner)(void *destination, int32_t destination_stride, const void *source,
                                  int32_t source_stride, uint32_t width, uint32_t height, uint8_t opacity);

extern const ZVSurfaceCombiner ZVSurfaceCombinerAlphaTable[50];
extern const ZVSurfaceCombiner ZVSurfaceCombinerOpaqueTable[50];

// The row of "srcCopy" and "blendSrcOver" in both tables.
void ZVSurfaceCombineSourceOver(void *destination, int32_t destination_stride, const void *source,
                                int32_t source_stride, uint32_t width, uint32_t height, uint8_t opacity);
// Sources whose colours are not multiplied by their alpha, over a premultiplied destination.
void ZVSurfaceCombineStraightOver(void *destination, int32_t destination_stride, const void *source,
                                  int32_t source_stride, uint32_t width, uint32_t height, uint8_t opacity);
