// The software tile back end: a tile is a plain block of size × size premultiplied pixels, and
// compositing combines tile squares and solid colours onto the window surface's locked pixels
// with the span combiner of the current ink and opacity, clipped to the current layer.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "graphics/pixel/span_combiners.h"
#include "graphics/tile_cache.h"

namespace
{
constexpr uint32_t kInkSourceCopy = 3;

// An ink of 50 or more takes entry 3 of the table, so the index stays below 50: ink 60 draws with
// the same combiner as ink 3.
ZVSurfaceCombiner CombinerFor(uint32_t ink) { return ZVSurfaceCombinerOpaqueTable[ink < 50 ? ink : kInkSourceCopy]; }

// The far edges are summed in 64 bits so that x + width cannot overflow. Rectangles that merely
// touch count as disjoint: x 0 and x 32, both 32 wide, give left 32 and right 32, hence the zero
// rectangle.
ZVGfxIntegerRectangle Intersect(const ZVGfxIntegerRectangle &a, const ZVGfxIntegerRectangle &b)
{
    int64_t left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    int64_t right = std::min(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
    int64_t bottom = std::min(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
    if (right <= left || bottom <= top)
        return {0, 0, 0, 0};
    return {int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
}

// BeginComposite locks the surface and sets the state that the composite calls share: target,
// raster, clip, combiner and opacity. BeginLayer narrows it, EndLayer puts it back, and
// EndComposite unlocks the pixels. A tile handle is the address of its pixel block.
class SoftwareBackEnd final : public ZVTileCacheBackEnd
{
public:
    explicit SoftwareBackEnd(ZVTileCache *owner) : cache(owner) {}
    ~SoftwareBackEnd() override { free(color_row); }

    // Tiles are kept as they are made and frames need nothing of their own.
    void Flush() override {}
    bool BeginFrame() override { return true; }
    bool EndFrame() override { return true; }
    bool CreateTile(uint32_t size, const void *pixels, uint32_t stride, uintptr_t &r_handle) override;
    void DestroyTile(uintptr_t handle) override { free(reinterpret_cast<void *>(handle)); }
    bool BeginComposite(ZVWindowSurface *surface, ZVGfxRegion *region) override;
    bool EndComposite(ZVWindowSurface *surface) override;
    bool BeginLayer(const ZVGfxIntegerRectangle &layer_clip, uint32_t layer_opacity, uint32_t ink) override;
    bool EndLayer() override;
    bool CompositeTile(int32_t x, int32_t y, uintptr_t handle) override;
    bool CompositeColor(int32_t x, int32_t y, uint32_t fill) override;

private:
    // Takes surface coordinates, while the raster starts at the target's corner. With the target
    // at (10, 20) and a stride of 400, the point (12, 21) lies 400 + 8 = 408 bytes in. The point
    // must lie inside the target.
    uint8_t *DestinationAt(int32_t x, int32_t y)
    {
        return static_cast<uint8_t *>(raster.pixels) + size_t(y - target.y) * raster.stride + size_t(x - target.x) * 4;
    }

    ZVTileCache *cache;
    uint32_t tile_size = 0;
    ZVGfxIntegerRectangle target = {0, 0, 0, 0};
    ZVGfxRaster raster = {};
    ZVGfxIntegerRectangle clip = {0, 0, 0, 0};
    ZVSurfaceCombiner combiner = nullptr;
    uint32_t opacity = 0;
    uint32_t *color_row = nullptr;
    uint32_t color = 0;
};

// The rows are packed without the source's padding, so CompositeTile can step through the block by
// size × 4 bytes whatever stride the source had.
bool SoftwareBackEnd::CreateTile(uint32_t size, const void *pixels, uint32_t stride, uintptr_t &r_handle)
{
    uint8_t *block = static_cast<uint8_t *>(malloc(size_t(size) * size * 4));
    if (block == nullptr)
        return false;
    for (uint32_t y = 0; y < size; y++)
        memcpy(block + size_t(y) * size * 4, static_cast<const uint8_t *>(pixels) + size_t(y) * stride, size_t(size) * 4);
    r_handle = reinterpret_cast<uintptr_t>(block);
    return true;
}

bool SoftwareBackEnd::BeginComposite(ZVWindowSurface *surface, ZVGfxRegion *region)
{
    if (surface == nullptr || region == nullptr)
        return false;
    ZVGfxIntegerRectangle bounds = ZVGfxRegionGetBounds(region);
    if (!surface->LockPixels(bounds, raster, target))
        return false;
    // The row was allocated for the tile size of an earlier composite, which may have changed
    // since.
    free(color_row);
    color_row = nullptr;
    tile_size = ZVTileCacheGetTileSize(cache);
    clip = target;
    combiner = CombinerFor(kInkSourceCopy);
    opacity = 255;
    return true;
}

bool SoftwareBackEnd::EndComposite(ZVWindowSurface *surface)
{
    surface->UnlockPixels(target, raster);
    return true;
}

bool SoftwareBackEnd::BeginLayer(const ZVGfxIntegerRectangle &layer_clip, uint32_t layer_opacity, uint32_t ink)
{
    // Layers do not nest: the clip is cut from the whole target, not from the clip before it.
    clip = Intersect(target, layer_clip);
    opacity = layer_opacity;
    combiner = CombinerFor(ink);
    return true;
}

bool SoftwareBackEnd::EndLayer()
{
    clip = target;
    opacity = 255;
    combiner = CombinerFor(kInkSourceCopy);
    return true;
}

bool SoftwareBackEnd::CompositeTile(int32_t x, int32_t y, uintptr_t handle)
{
    int32_t size = int32_t(tile_size);
    ZVGfxIntegerRectangle area = Intersect({x, y, size, size}, clip);
    if (area.width == 0)
        return true;
    // Skips the part of the tile that was clipped away. A 32-pixel tile at x -8 with the clip
    // starting at 0 begins 8 pixels, or 32 bytes, into each row.
    const uint8_t *source =
        reinterpret_cast<const uint8_t *>(handle) + size_t(area.y - y) * size * 4 + size_t(area.x - x) * 4;
    combiner(DestinationAt(area.x, area.y), int32_t(raster.stride), source, size * 4, uint32_t(area.width),
             uint32_t(area.height), uint8_t(opacity));
    return true;
}

// One row of the colour serves as the source for each destination row, and it is refilled when the
// colour differs from the last one.
bool SoftwareBackEnd::CompositeColor(int32_t x, int32_t y, uint32_t fill)
{
    int32_t size = int32_t(tile_size);
    if (color_row == nullptr)
    {
        color_row = static_cast<uint32_t *>(malloc(size_t(size) * 4));
        if (color_row == nullptr)
            return false;
        // The complement differs from fill in each bit, so the test below is sure to fill the
        // newly allocated row.
        color = ~fill;
    }
    if (color != fill)
    {
        std::fill(color_row, color_row + size, fill);
        color = fill;
    }
    ZVGfxIntegerRectangle area = Intersect({x, y, size, size}, clip);
    for (int32_t row = 0; row < area.height; row++)
        combiner(DestinationAt(area.x, area.y + row), int32_t(raster.stride), color_row, size * 4,
                 uint32_t(area.width), 1, uint8_t(opacity));
    return true;
}
} // namespace

ZVTileCacheBackEnd *ZVSoftwareTileBackEndCreate(ZVTileCache *cache)
{
    return new (std::nothrow) SoftwareBackEnd(cache);
}
