// The software tile back end: a tile is a plain block of size × size premultiplied pixels, and
// compositing combines tile squares and solid colours onto the window surface's locked pixels
// with the span combiner of the current ink and opacity, clipped to the current layer.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "graphics/pixel/span_combiners.h"
#include "graphics/tile_cache.h"

namespace
{
struct SoftwareBackEnd
{
    ZVTileCache *cache;
    uint32_t tile_size;
    ZVGfxIntegerRectangle target;
    ZVGfxRaster raster;
    ZVGfxIntegerRectangle clip;
    ZVSurfaceCombiner combiner;
    uint32_t opacity;
    uint32_t *color_row;
    uint32_t color;
};

constexpr uint32_t kInkSourceCopy = 3;

ZVSurfaceCombiner CombinerFor(uint32_t ink) { return ZVSurfaceCombinerOpaqueTable[ink < 50 ? ink : kInkSourceCopy]; }

ZVGfxIntegerRectangle Intersect(const ZVGfxIntegerRectangle &a, const ZVGfxIntegerRectangle &b)
{
    int64_t left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    int64_t right = std::min(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
    int64_t bottom = std::min(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
    if (right <= left || bottom <= top)
        return {0, 0, 0, 0};
    return {int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
}

SoftwareBackEnd *Of(void *context) { return static_cast<SoftwareBackEnd *>(context); }

void Destroy(void *context)
{
    SoftwareBackEnd *self = Of(context);
    free(self->color_row);
    free(self);
}

bool CreateTile(void *, uint32_t size, const void *pixels, uint32_t stride, uintptr_t &r_handle)
{
    uint8_t *block = static_cast<uint8_t *>(malloc(size_t(size) * size * 4));
    if (block == nullptr)
        return false;
    for (uint32_t y = 0; y < size; y++)
        memcpy(block + size_t(y) * size * 4, static_cast<const uint8_t *>(pixels) + size_t(y) * stride, size_t(size) * 4);
    r_handle = reinterpret_cast<uintptr_t>(block);
    return true;
}

void DestroyTile(void *, uintptr_t handle) { free(reinterpret_cast<void *>(handle)); }

bool BeginComposite(void *context, ZVWindowSurface *surface, ZVGfxRegion *region)
{
    SoftwareBackEnd *self = Of(context);
    if (surface == nullptr || region == nullptr)
        return false;
    ZVGfxIntegerRectangle bounds = ZVGfxRegionGetBounds(region);
    if (!surface->LockPixels(bounds, self->raster, self->target))
        return false;
    free(self->color_row);
    self->color_row = nullptr;
    self->tile_size = ZVTileCacheGetTileSize(self->cache);
    self->clip = self->target;
    self->combiner = CombinerFor(kInkSourceCopy);
    self->opacity = 255;
    return true;
}

bool EndComposite(void *context, ZVWindowSurface *surface)
{
    SoftwareBackEnd *self = Of(context);
    surface->UnlockPixels(self->target, self->raster);
    return true;
}

bool BeginLayer(void *context, const ZVGfxIntegerRectangle &clip, uint32_t opacity, uint32_t ink)
{
    SoftwareBackEnd *self = Of(context);
    self->clip = Intersect(self->target, clip);
    self->opacity = opacity;
    self->combiner = CombinerFor(ink);
    return true;
}

bool EndLayer(void *context)
{
    SoftwareBackEnd *self = Of(context);
    self->clip = self->target;
    self->opacity = 255;
    self->combiner = CombinerFor(kInkSourceCopy);
    return true;
}

uint8_t *DestinationAt(SoftwareBackEnd *self, int32_t x, int32_t y)
{
    return static_cast<uint8_t *>(self->raster.pixels) + size_t(y - self->target.y) * self->raster.stride +
           size_t(x - self->target.x) * 4;
}

bool CompositeTile(void *context, int32_t x, int32_t y, uintptr_t handle)
{
    SoftwareBackEnd *self = Of(context);
    int32_t size = int32_t(self->tile_size);
    ZVGfxIntegerRectangle area = Intersect({x, y, size, size}, self->clip);
    if (area.width == 0)
        return true;
    const uint8_t *source =
        reinterpret_cast<const uint8_t *>(handle) + size_t(area.y - y) * size * 4 + size_t(area.x - x) * 4;
    self->combiner(DestinationAt(self, area.x, area.y), int32_t(self->raster.stride), source, size * 4,
                   uint32_t(area.width), uint32_t(area.height), uint8_t(self->opacity));
    return true;
}

bool CompositeColor(void *context, int32_t x, int32_t y, uint32_t color)
{
    SoftwareBackEnd *self = Of(context);
    int32_t size = int32_t(self->tile_size);
    if (self->color_row == nullptr)
    {
        self->color_row = static_cast<uint32_t *>(malloc(size_t(size) * 4));
        if (self->color_row == nullptr)
            return false;
        self->color = ~color;
    }
    if (self->color != color)
    {
        std::fill(self->color_row, self->color_row + size, color);
        self->color = color;
    }
    ZVGfxIntegerRectangle area = Intersect({x, y, size, size}, self->clip);
    for (int32_t row = 0; row < area.height; row++)
        self->combiner(DestinationAt(self, area.x, area.y + row), int32_t(self->raster.stride), self->color_row,
                       size * 4, uint32_t(area.width), 1, uint8_t(self->opacity));
    return true;
}
} // namespace

bool ZVSoftwareTileBackEndInstall(ZVTileCache *cache, ZVTileCacheBackEnd &r_backend)
{
    SoftwareBackEnd *self = static_cast<SoftwareBackEnd *>(calloc(1, sizeof(SoftwareBackEnd)));
    if (self == nullptr)
        return false;
    self->cache = cache;
    r_backend = ZVTileCacheBackEnd{};
    r_backend.context = self;
    r_backend.destroy = Destroy;
    r_backend.create_tile = CreateTile;
    r_backend.destroy_tile = DestroyTile;
    r_backend.begin_composite = BeginComposite;
    r_backend.end_composite = EndComposite;
    r_backend.begin_layer = BeginLayer;
    r_backend.end_layer = EndLayer;
    r_backend.composite_tile = CompositeTile;
    r_backend.composite_color = CompositeColor;
    return true;
}
