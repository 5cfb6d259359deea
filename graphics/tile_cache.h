// The tile-cache compositor: keeps the rendered picture of a stack window as square tiles so that
// a redraw renders again only what changed. A frame lists the window's layers from the top of the
// picture down: scenery layers (parts of the card drawn together) and sprites (controls with a
// layer of their own). For each tile position the consecutive scenery layers above the first
// opaque one share one tile, keyed by their range of layers; a sprite keeps tiles of its own in a
// private grid, so that it can move and scroll without being rendered again. Tiles live from
// frame to frame while their layers stay unchanged, are evicted least recently used first under a
// byte budget, are rendered in one pass per layer, and are composited onto the window surface by
// a back end (the software one, tile_backend_software.cpp).
#pragma once

#include <cstdint>

#include "graphics/gfx/gfx.h"

struct ZVTileCache;

// The pixels of a window: locked for a device area (the surface may answer a smaller one) and
// unlocked after compositing.
class ZVWindowSurface
{
public:
    virtual ~ZVWindowSurface() {}
    virtual bool LockPixels(const ZVGfxIntegerRectangle &area, ZVGfxRaster &r_raster,
                            ZVGfxIntegerRectangle &r_locked) = 0;
    virtual void UnlockPixels(const ZVGfxIntegerRectangle &locked, const ZVGfxRaster &raster) = 0;
};

// Draws a layer's content for a device rectangle (layer coordinates for sprites) into a context.
typedef bool (*ZVTileCacheRenderer)(void *context, ZVGfxContext *gfx, const ZVGfxIntegerRectangle &rect);

// A layer of a frame, filled by the caller.
struct ZVTileCacheLayer
{
    uint32_t id;                  // in: the layer's id in the last frame (0 new); out: this frame's
    ZVGfxIntegerRectangle region; // device pixels
    bool opaque;                  // every pixel of the region is painted opaque
    ZVGfxIntegerRectangle clip;   // the visible part (sprites)
    uint32_t opacity;             // 0-255
    uint32_t ink;
    ZVTileCacheRenderer renderer;
    void *context;
};

// The compositing back end the cache's type chooses: it keeps the rendered tiles in its own form
// and composites them onto a window surface, a layer at a time. The cache owns it.
class ZVTileCacheBackEnd
{
public:
    virtual ~ZVTileCacheBackEnd() = default;
    // The cache let go of its tiles (or of its idle ones).
    virtual void Flush() = 0;
    // Around the rendering of a frame's tiles; false makes the cache invalid.
    virtual bool BeginFrame() = 0;
    virtual bool EndFrame() = 0;
    // Keeps a copy of size x size premultiplied pixels (rows of stride bytes) as a tile.
    virtual bool CreateTile(uint32_t size, const void *pixels, uint32_t stride, uintptr_t &r_handle) = 0;
    virtual void DestroyTile(uintptr_t handle) = 0;
    virtual bool BeginComposite(ZVWindowSurface *surface, ZVGfxRegion *region) = 0;
    virtual bool EndComposite(ZVWindowSurface *surface) = 0;
    virtual bool BeginLayer(const ZVGfxIntegerRectangle &clip, uint32_t opacity, uint32_t ink) = 0;
    virtual bool EndLayer() = 0;
    virtual bool CompositeTile(int32_t x, int32_t y, uintptr_t handle) = 0;
    virtual bool CompositeColor(int32_t x, int32_t y, uint32_t color) = 0;
};

enum : uint32_t
{
    kZVCompositorTypeNone = 0,
    kZVCompositorTypeSoftware = 1,
};

// Tile size a power of two from 16 to 256. None when out of memory.
ZVTileCache *ZVTileCacheCreate(uint32_t tile_size, uint32_t byte_limit);
void ZVTileCacheDestroy(ZVTileCache *cache);
void ZVTileCacheSetType(ZVTileCache *cache, uint32_t type);
void ZVTileCacheActivate(ZVTileCache *cache);
void ZVTileCacheDeactivate(ZVTileCache *cache);
void ZVTileCacheSetTileSize(ZVTileCache *cache, uint32_t size);
void ZVTileCacheSetCacheLimit(ZVTileCache *cache, uint32_t bytes);
void ZVTileCacheSetViewport(ZVTileCache *cache, const ZVGfxIntegerRectangle &viewport);
bool ZVTileCacheIsValid(ZVTileCache *cache);
bool ZVTileCacheWasFlushed(ZVTileCache *cache);
uint32_t ZVTileCacheGetTileSize(ZVTileCache *cache);
uint32_t ZVTileCacheGetCacheLimit(ZVTileCache *cache);
uint32_t ZVTileCacheGetType(ZVTileCache *cache);
// The bytes the stored tiles take.
uint32_t ZVTileCacheGetBytesUsed(ZVTileCache *cache);
void ZVTileCacheFlush(ZVTileCache *cache);
void ZVTileCachePurgeIdle(ZVTileCache *cache);

void ZVTileCacheBeginFrame(ZVTileCache *cache);
// Answers the layer's ordinal in this frame (also stored as its id).
uint32_t ZVTileCacheRenderScenery(ZVTileCache *cache, ZVTileCacheLayer &x_layer);
void ZVTileCacheRenderSprite(ZVTileCache *cache, ZVTileCacheLayer &x_layer);
void ZVTileCacheEndFrame(ZVTileCache *cache);

bool ZVTileCacheComposite(ZVTileCache *cache, ZVWindowSurface *surface, ZVGfxRegion *region);
// Needs a back end that can take snapshots; the image holds width × height pixels.
bool ZVTileCacheSnapshot(ZVTileCache *cache, uint32_t width, uint32_t height, ZVGfxImage *&r_image);

void ZVTileCacheInvalidateLayer(ZVTileCache *cache, uint32_t id, const ZVGfxIntegerRectangle &rect);
void ZVTileCacheInvalidateInsertion(ZVTileCache *cache, uint32_t id, const ZVGfxIntegerRectangle &rect);
void ZVTileCacheInvalidateMove(ZVTileCache *cache, uint32_t id, const ZVGfxIntegerRectangle &old_rect,
                               const ZVGfxIntegerRectangle &new_rect);
void ZVTileCacheInvalidateSprite(ZVTileCache *cache, uint32_t sprite, const ZVGfxIntegerRectangle &rect);
void ZVTileCacheScrollSprite(ZVTileCache *cache, uint32_t sprite, int32_t dx, int32_t dy);
void ZVTileCacheRemoveSprite(ZVTileCache *cache, uint32_t sprite);

// The software back end over the span combiners, which ZVTileCacheSetType makes for type 1; none
// when out of memory.
ZVTileCacheBackEnd *ZVSoftwareTileBackEndCreate(ZVTileCache *cache);
