// Regions of the rendering layer: the engine's regions (graphics-layer regions of integer
// rectangles, handed to and from the engine as 16-bit rectangles), the window-system regions that
// carry update areas and window shapes (Cairo regions here), and the conversions between 1-bit
// masks, 8-bit alpha and 32-bit pixels used for shaped windows and image masks.
#pragma once

#include <cstdint>

#include "graphics/gfx/gfx.h"
#include "script/exec_value.h"

typedef ZVGfxRegion *ZVRegionRef;
// A window-system region (a cairo_region_t).
typedef struct _cairo_region *ZVWinRegionRef;

struct ZVPlatformWindow;

// ---- Engine regions ---------------------------------------------------------------------------

bool ZVRegionCreate(ZVRegionRef &r_region);
void ZVRegionDestroy(ZVRegionRef region);
// False for none.
bool ZVRegionSetEmpty(ZVRegionRef region);
bool ZVRegionSetRect(ZVRegionRef region, const ZVRectangle &rect);
bool ZVRegionAddRect(ZVRegionRef region, const ZVRectangle &rect);
bool ZVRegionCopyWithTransform(ZVRegionRef region, const ZVGfxAffineTransform &transform, ZVRegionRef &r_copy);

// ---- Window-system regions ----------------------------------------------------------------------

void ZVWinRegionDestroy(ZVWinRegionRef region);
bool ZVWinRegionOffset(ZVWinRegionRef region, int32_t x, int32_t y);
bool ZVWinRegionFromRegion(ZVRegionRef region, ZVWinRegionRef &r_region);
bool ZVWinRegionToRegion(ZVWinRegionRef region, ZVRegionRef &r_region);
// Calls the function with each rectangle until it answers false; false when it stopped early.
typedef bool (*ZVWinRegionCallback)(void *context, const ZVRectangle &rect);
bool ZVWinRegionForEach(ZVWinRegionRef region, ZVWinRegionCallback callback, void *context);
// The engine region, mapped through the context's device transform, as the context's clip.
bool ZVWinRegionSelectClip(ZVGfxContext *context, ZVRegionRef region);
// Gives the window the region as its shape (none removes it).
bool ZVWinRegionSetWindowShape(ZVPlatformWindow *window, ZVWinRegionRef region);

// ---- Masks and pixels -----------------------------------------------------------------------------

// Mask bit set: the pixel's alpha becomes 255 (its colour kept); clear: the pixel becomes 0.
// Bits are read from the most significant one, starting bit_offset bits into the first byte.
void ZVMaskExpandToPixels(uint32_t *pixels, uint32_t pixel_stride, const uint8_t *mask, uint32_t mask_stride,
                          uint32_t bit_offset, uint32_t width, uint32_t height);
// A bit is set where the pixel's alpha is above the threshold; most significant bit first.
void ZVMaskFromAlpha(const uint32_t *pixels, uint32_t pixel_stride, uint8_t *mask, uint32_t mask_stride,
                     uint32_t width, uint32_t height, uint8_t threshold);
void ZVAlphaFromPixels(const uint32_t *pixels, uint32_t pixel_stride, uint8_t *alpha, uint32_t alpha_stride,
                       uint32_t width, uint32_t height);
// Clears the part of the rectangle inside the raster.
void ZVRasterClearRect(ZVGfxRaster &raster, const ZVGfxIntegerRectangle &rect);
// Clears everything outside the mask placed at its origin and multiplies what is inside by the
// mask; the raster becomes premultiplied.
void ZVRasterApplyMask(ZVGfxRaster &x_raster, const ZVGfxRaster &mask, int32_t origin_x, int32_t origin_y);
