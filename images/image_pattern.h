// Image fill patterns: a counted record holding an image's representation (or a plain graphics
// image) with the transform from pattern space to user space, which yields at each draw an
// image and transform that suit the drawing's density; and the engine-wide cache that shares
// one pattern per image object among the objects that fill with it.
#pragma once

#include <atomic>
#include <cstdint>

#include "graphics/drawing_context.h"
#include "graphics/gfx/gfx.h"
#include "graphics/pattern_cache.h"

class ZVObject;
class ZVImage;
class ZVImageRep;

struct ZVImagePattern
{
    ZVImageRep *rep = nullptr; // held
    ZVGfxAffineTransform transform = {1, 0, 0, 1, 0, 0};
    ZVGfxFilterQuality filter = 0;
    ZVGfxImage *plain = nullptr;  // held; used instead of a representation
    ZVGfxImage *cached = nullptr; // held; the frame pre-transformed for a rotated or skewed pattern
    ZVGfxAffineTransform cached_transform = {1, 0, 0, 1, 0, 0};
    float cached_x_scale = 0, cached_y_scale = 0;
    uint32_t cached_builds = 0; // how many times the cached image was built
    std::atomic<int32_t> references{1};
};

// The representation is retained.
bool ZVImagePatternCreateWithRep(ZVImageRep *rep, const ZVGfxAffineTransform &transform, ZVGfxFilterQuality filter,
                                 ZVImagePattern *&r_pattern);
// The plain image is a copy of the raster, scaled by s.
bool ZVImagePatternCreateWithRaster(const ZVGfxRaster &raster, float scale, ZVGfxFilterQuality filter,
                                    ZVImagePattern *&r_pattern);
ZVImagePattern *ZVImagePatternRetain(ZVImagePattern *pattern);
// None is allowed.
void ZVImagePatternRelease(ZVImagePattern *pattern);
// The tile's size in user space, each side rounded up.
bool ZVImagePatternGetSize(ZVImagePattern *pattern, uint32_t &r_width, uint32_t &r_height);
bool ZVImagePatternIsOpaque(ZVImagePattern *pattern);
ZVGfxFilterQuality ZVImagePatternGetFilterQuality(ZVImagePattern *pattern);
// An image (retained) and the transform to draw it with at the device transform.
bool ZVImagePatternLockForDrawing(ZVImagePattern *pattern, const ZVGfxAffineTransform &device, ZVGfxImage *&r_image,
                                  ZVGfxAffineTransform &r_transform);
void ZVImagePatternUnlock(ZVImagePattern *pattern, ZVGfxImage *image);
// The pattern of an image control: its representation through its transform, or a transparent
// tile of its size without one.
bool ZVImageMakePattern(ZVImage *image, ZVImagePattern *&r_pattern);

// The cache entries held now (for tests).
uint32_t ZVPatternCacheGetEntryCount();
// Empties the cache (engine close).
void ZVPatternCacheEmpty();

// The patterns as the drawing contexts hold and draw them (graphics/drawing_context.h).
class ZVImageDrawingPatterns final : public ZVDrawingPatterns
{
public:
    ZVPatternRef Retain(ZVPatternRef pattern) override;
    void Release(ZVPatternRef pattern) override;
    bool Lock(ZVPatternRef pattern, const ZVGfxAffineTransform &device, ZVGfxImage *&r_image,
              ZVGfxAffineTransform &r_transform, ZVGfxFilterQuality &r_filter) override;
    void Unlock(ZVPatternRef pattern, ZVGfxImage *image) override;
};

// The engine-wide cache as the object model uses it (graphics/pattern_cache.h).
class ZVImagePatternCache final : public ZVPatternCache
{
public:
    ZVPatternRef Acquire(uint32_t pattern_id, ZVObject *object) override;
    void Drop(ZVPatternRef pattern) override;
    bool Holds(ZVPatternRef pattern) override;
};
