// The tile cache with the software back end, judged against the same layers drawn directly
// bottom-up into one context: the composited window must look the same, renderers must run only
// for what changed, the byte budget must hold, and windows wider than 255 tiles must keep every
// tile in its place.
#include "graphics/tile_cache.h"
#include "gfx_support.h"

#include <algorithm>

namespace
{
// A window surface of plain memory; it locks the asked area cut to its own size.
struct MemorySurface : ZVWindowSurface
{
    int32_t width, height;
    std::vector<uint32_t> pixels;
    uint32_t locks = 0;
    MemorySurface(int32_t w, int32_t h, uint32_t fill = 0xFF808080u) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    bool LockPixels(const ZVGfxIntegerRectangle &area, ZVGfxRaster &r_raster, ZVGfxIntegerRectangle &r_locked) override
    {
        int32_t left = std::max(area.x, 0), top = std::max(area.y, 0);
        int32_t right = std::min(area.x + area.width, width), bottom = std::min(area.y + area.height, height);
        if (right <= left || bottom <= top)
            return false;
        r_locked = {left, top, right - left, bottom - top};
        r_raster = {kZVGfxRasterFormatPremultipliedARGB, uint32_t(right - left), uint32_t(bottom - top),
                    uint32_t(width) * 4, &pixels[size_t(top) * width + left]};
        locks++;
        return true;
    }
    void UnlockPixels(const ZVGfxIntegerRectangle &, const ZVGfxRaster &) override {}
    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * width + x]; }
};

// A layer that fills one rectangle (its own coordinates) with a colour and counts its calls.
struct Painter
{
    ZVGfxRectangle rect;
    float r, g, b, a;
    uint32_t calls = 0;
    uint64_t area = 0;
    static bool Render(void *context, ZVGfxContext *gfx, const ZVGfxIntegerRectangle &rect)
    {
        Painter *self = static_cast<Painter *>(context);
        self->calls++;
        self->area += uint64_t(rect.width) * rect.height;
        ZVGfxContextSetFillRGBAColor(gfx, self->r, self->g, self->b, self->a);
        FillRect(gfx, self->rect.x, self->rect.y, self->rect.width, self->rect.height);
        return true;
    }
};

struct Request
{
    Painter *painter;
    ZVGfxIntegerRectangle region;
    bool opaque;
    bool sprite;
    uint32_t opacity;
    uint32_t id = 0;
};

ZVGfxIntegerRectangle RegionOf(const ZVGfxRectangle &rect)
{
    return {int32_t(rect.x), int32_t(rect.y), int32_t(rect.width), int32_t(rect.height)};
}

class TileCacheTest : public GfxTest
{
protected:
    ZVTileCache *cache = nullptr;
    void SetUp() override
    {
        GfxTest::SetUp();
        cache = ZVTileCacheCreate(16, 4u << 20);
        ASSERT_NE(cache, nullptr);
        ZVTileCacheSetType(cache, kZVCompositorTypeSoftware);
    }
    void TearDown() override
    {
        ZVTileCacheDestroy(cache);
        GfxTest::TearDown();
    }

    // One frame of the requests, listed top-down.
    void Frame(std::vector<Request> &requests)
    {
        ZVTileCacheBeginFrame(cache);
        for (Request &request : requests)
        {
            ZVTileCacheLayer layer = {request.id,      request.region,  request.opaque,   request.region,
                                      request.opacity, 3,               Painter::Render, request.painter};
            if (request.sprite)
            {
                // Sprites draw in their own coordinates: the painter's rectangle is moved there.
                ZVTileCacheRenderSprite(cache, layer);
            }
            else
                ZVTileCacheRenderScenery(cache, layer);
            request.id = layer.id;
        }
        ZVTileCacheEndFrame(cache);
    }

    bool Composite(MemorySurface &surface, const ZVGfxIntegerRectangle &area)
    {
        ZVGfxRegion *region;
        EXPECT_TRUE(ZVGfxRegionCreate(region));
        ZVGfxRegionSetRect(region, area);
        bool done = ZVTileCacheComposite(cache, &surface, region);
        ZVGfxRegionDestroy(region);
        return done;
    }

    // The same requests drawn bottom-up straight into a context.
    static std::vector<uint32_t> Reference(int32_t width, int32_t height, const std::vector<Request> &requests)
    {
        TestContext direct{uint32_t(width), uint32_t(height)};
        for (auto it = requests.rbegin(); it != requests.rend(); ++it)
        {
            ZVGfxContextSave(direct);
            ZVGfxContextClipToRect(direct, {float(it->region.x), float(it->region.y), float(it->region.width),
                                            float(it->region.height)});
            // The cache applies a layer's opacity to sprites only; scenery renderers blend themselves.
            ZVGfxContextSetOpacity(direct, it->sprite ? it->opacity / 255.0f : 1.0f);
            ZVGfxContextBeginLayer(direct, false);
            if (it->sprite)
                ZVGfxContextTranslateCTM(direct, float(it->region.x), float(it->region.y));
            Painter copy = *it->painter;
            Painter::Render(&copy, direct, {0, 0, width, height});
            ZVGfxContextEndLayer(direct);
            ZVGfxContextRestore(direct);
        }
        return direct.Pixels();
    }

    static uint32_t Differences(const MemorySurface &surface, const std::vector<uint32_t> &expected)
    {
        uint32_t count = 0;
        for (size_t i = 0; i < expected.size(); i++)
            for (int shift = 0; shift < 32; shift += 8)
            {
                int d = int((surface.pixels[i] >> shift) & 0xFF) - int((expected[i] >> shift) & 0xFF);
                if (d > 1 || d < -1)
                {
                    count++;
                    break;
                }
            }
        return count;
    }
};

TEST_F(TileCacheTest, CompositeLooksLikeTheLayersDrawnDirectly)
{
    const int32_t width = 100, height = 70; // not a multiple of the tile size
    ZVTileCacheSetViewport(cache, {0, 0, width, height});
    Painter glass = {{10, 12, 50, 30}, 1, 0, 0, 0.5f};
    Painter box = {{30, 20, 40, 40}, 0, 0, 1, 1};
    Painter sprite = {{0, 0, 20, 20}, 0, 0.5f, 0, 1};
    Painter faded = {{5, 40, 60, 25}, 1, 1, 0, 0.5f}; // scenery paints its own blend
    Painter background = {{0, 0, float(width), float(height)}, 1, 1, 1, 1};
    Painter backstop = {{0, 0, 8192, 8192}, 0, 0, 0, 1};
    std::vector<Request> requests = {
        {&glass, RegionOf(glass.rect), false, false, 255},
        {&sprite, {55, 35, 20, 20}, true, true, 255},
        {&box, RegionOf(box.rect), true, false, 255},
        {&faded, RegionOf(faded.rect), true, false, 128}, // translucent: closes no cell
        {&background, {0, 0, width, height}, true, false, 255},
        {&backstop, {0, 0, 8192, 8192}, true, false, 255},
    };
    Frame(requests);
    ASSERT_TRUE(ZVTileCacheIsValid(cache));
    MemorySurface surface(width, height);
    ASSERT_TRUE(Composite(surface, {0, 0, width, height}));
    EXPECT_EQ(Differences(surface, Reference(width, height, requests)), 0u);
    // Every layer drew once for all its tiles.
    for (const Request &request : requests)
        EXPECT_EQ(request.painter->calls, 1u);

    // An unchanged frame renders nothing and looks the same.
    Frame(requests);
    for (const Request &request : requests)
        EXPECT_EQ(request.painter->calls, 1u);
    MemorySurface again(width, height);
    ASSERT_TRUE(Composite(again, {0, 0, width, height}));
    EXPECT_EQ(again.pixels, surface.pixels);

    // A changed layer renders again only over its own cells; the picture follows.
    box.b = 0;
    box.r = 1;
    ZVTileCacheInvalidateLayer(cache, requests[2].id, RegionOf(box.rect));
    uint64_t background_area = background.area;
    Frame(requests);
    EXPECT_EQ(box.calls, 2u);
    EXPECT_EQ(backstop.calls, 1u);
    EXPECT_EQ(sprite.calls, 1u);
    EXPECT_LT(background.area - background_area, uint64_t(width) * height);
    MemorySurface changed(width, height);
    ASSERT_TRUE(Composite(changed, {0, 0, width, height}));
    EXPECT_EQ(Differences(changed, Reference(width, height, requests)), 0u);

    // A sprite's own invalidation renders only the sprite.
    sprite.g = 0;
    sprite.b = 1;
    ZVTileCacheInvalidateSprite(cache, requests[1].id, {0, 0, 20, 20});
    Frame(requests);
    EXPECT_EQ(sprite.calls, 2u);
    EXPECT_EQ(box.calls, 2u);
    MemorySurface moved(width, height);
    ASSERT_TRUE(Composite(moved, {0, 0, width, height}));
    EXPECT_EQ(Differences(moved, Reference(width, height, requests)), 0u);
}

TEST_F(TileCacheTest, ComposingPartOfTheWindowTouchesOnlyThatPart)
{
    ZVTileCacheSetViewport(cache, {0, 0, 64, 64});
    Painter red = {{0, 0, 64, 64}, 1, 0, 0, 1};
    std::vector<Request> requests = {{&red, {0, 0, 64, 64}, true, false, 255}};
    Frame(requests);
    MemorySurface surface(64, 64);
    // The area starts inside a tile: the tile is combined only over the overlap.
    ASSERT_TRUE(Composite(surface, {10, 5, 20, 30}));
    for (int32_t y = 0; y < 64; y++)
        for (int32_t x = 0; x < 64; x++)
        {
            bool inside = x >= 10 && x < 30 && y >= 5 && y < 35;
            ASSERT_EQ(surface.At(x, y), inside ? 0xFFFF0000u : 0xFF808080u) << x << "," << y;
        }
}

TEST_F(TileCacheTest, TilesBeyondTwoHundredFiftyFiveColumnsStayInPlace)
{
    // 8192 device pixels at 16 per tile are 512 columns; a byte-wide column number would put
    // the square at 5000 onto 5000 - 4096.
    const int32_t width = 8192, height = 48;
    ZVTileCacheSetViewport(cache, {0, 0, width, height});
    Painter mark = {{5000, 20, 30, 10}, 0, 0, 1, 1};
    Painter corner = {{8180, 40, 12, 8}, 1, 0, 0, 1};
    Painter background = {{0, 0, float(width), float(height)}, 1, 1, 1, 1};
    Painter sprite = {{0, 0, 24, 24}, 0, 1, 0, 1};
    std::vector<Request> requests = {
        {&sprite, {6000, 8, 24, 24}, true, true, 255},
        {&mark, RegionOf(mark.rect), true, false, 255},
        {&corner, RegionOf(corner.rect), true, false, 255},
        {&background, {0, 0, width, height}, true, false, 255},
    };
    Frame(requests);
    MemorySurface surface(width, height);
    ASSERT_TRUE(Composite(surface, {0, 0, width, height}));
    EXPECT_EQ(surface.At(5010, 25), 0xFF0000FFu);
    EXPECT_EQ(surface.At(5010 - 4096, 25), 0xFFFFFFFFu);
    EXPECT_EQ(surface.At(8190, 45), 0xFFFF0000u);
    EXPECT_EQ(surface.At(6010, 20), 0xFF00FF00u);
    EXPECT_EQ(surface.At(6010 - 4096, 20), 0xFFFFFFFFu);
    EXPECT_EQ(Differences(surface, Reference(width, height, requests)), 0u);
}

TEST_F(TileCacheTest, ASpriteUnderOpaqueSceneryIsNeverRendered)
{
    ZVTileCacheSetViewport(cache, {0, 0, 64, 64});
    Painter cover = {{0, 0, 64, 64}, 1, 0, 0, 1};
    Painter hidden = {{0, 0, 32, 32}, 0, 1, 0, 1};
    std::vector<Request> requests = {{&cover, {0, 0, 64, 64}, true, false, 255},
                                     {&hidden, {16, 16, 32, 32}, true, true, 255}};
    Frame(requests);
    EXPECT_EQ(hidden.calls, 0u);
    MemorySurface surface(64, 64);
    ASSERT_TRUE(Composite(surface, {0, 0, 64, 64}));
    EXPECT_EQ(surface.At(30, 30), 0xFFFF0000u);
}

TEST_F(TileCacheTest, TheByteBudgetEvictsIdleTilesAndFailsWhenEveryTileIsInUse)
{
    ZVTileCacheSetViewport(cache, {0, 0, 64, 64});
    // A gradient-like picture: every tile differs from a solid colour.
    struct Stripes
    {
        static bool Render(void *, ZVGfxContext *gfx, const ZVGfxIntegerRectangle &)
        {
            for (int x = 0; x < 64; x += 2)
            {
                ZVGfxContextSetFillRGBAColor(gfx, x / 64.0f, 0, 1, 1);
                FillRect(gfx, float(x), 0, 1, 64);
            }
            return true;
        }
    };
    const uint32_t tile_bytes = 16 * 16 * 4;
    ZVTileCacheSetCacheLimit(cache, 16 * tile_bytes);
    ZVTileCacheBeginFrame(cache);
    ZVTileCacheLayer layer = {0, {0, 0, 64, 64}, true, {0, 0, 64, 64}, 255, 3, Stripes::Render, nullptr};
    ZVTileCacheRenderScenery(cache, layer);
    ZVTileCacheEndFrame(cache);
    ASSERT_TRUE(ZVTileCacheIsValid(cache));
    EXPECT_EQ(ZVTileCacheGetBytesUsed(cache), 16 * tile_bytes);

    // A frame needing the same sixteen tiles again within a smaller limit cannot be held.
    ZVTileCacheInvalidateLayer(cache, layer.id, {0, 0, 64, 64});
    ZVTileCacheSetCacheLimit(cache, 8 * tile_bytes); // below the bytes used: flushed
    EXPECT_EQ(ZVTileCacheGetBytesUsed(cache), 0u);
    ZVTileCacheBeginFrame(cache);
    layer.id = 0;
    ZVTileCacheRenderScenery(cache, layer);
    ZVTileCacheEndFrame(cache);
    EXPECT_FALSE(ZVTileCacheIsValid(cache));
    MemorySurface surface(64, 64);
    EXPECT_FALSE(Composite(surface, {0, 0, 64, 64}));

    // After a flush the next frame starts anew and fits a larger limit.
    ZVTileCacheFlush(cache);
    EXPECT_TRUE(ZVTileCacheWasFlushed(cache));
    ZVTileCacheSetCacheLimit(cache, 16 * tile_bytes);
    ZVTileCacheBeginFrame(cache);
    ZVTileCacheRenderScenery(cache, layer);
    ZVTileCacheEndFrame(cache);
    EXPECT_TRUE(ZVTileCacheIsValid(cache));
    EXPECT_FALSE(ZVTileCacheWasFlushed(cache));
    EXPECT_LE(ZVTileCacheGetBytesUsed(cache), 16 * tile_bytes);
}

TEST_F(TileCacheTest, SolidTilesTakeNoBytesAndTheSameTileSizeDropsOnlyScenery)
{
    ZVTileCacheSetViewport(cache, {0, 0, 64, 64});
    Painter plain = {{0, 0, 64, 64}, 0, 0, 1, 1};
    Painter sprite = {{0, 0, 20, 20}, 1, 0, 0, 0.5f};
    std::vector<Request> requests = {{&sprite, {5, 5, 20, 20}, false, true, 255},
                                     {&plain, {0, 0, 64, 64}, true, false, 255}};
    Frame(requests);
    // The sprite's tiles are half transparent and partly empty, so not solid; the scenery is one colour.
    uint32_t sprite_bytes = ZVTileCacheGetBytesUsed(cache);
    EXPECT_GT(sprite_bytes, 0u);
    EXPECT_LE(sprite_bytes, 4u * 16 * 16 * 4);
    ZVTileCacheSetTileSize(cache, 16);
    Frame(requests);
    EXPECT_EQ(plain.calls, 2u);
    EXPECT_EQ(sprite.calls, 1u);
    EXPECT_EQ(ZVTileCacheGetBytesUsed(cache), sprite_bytes);
    MemorySurface surface(64, 64);
    ASSERT_TRUE(Composite(surface, {0, 0, 64, 64}));
    EXPECT_EQ(Differences(surface, Reference(64, 64, requests)), 0u);
}
// Cells that no opaque layer closes by the frame's end (a layer ending inside a tile, one not
// marked opaque, nothing below them) are still drawn as they stand, over what the window had.
TEST_F(TileCacheTest, CellsLeftOpenAtTheFramesEndAreStillDrawn)
{
    ZVTileCacheSetViewport(cache, {0, 0, 64, 64});
    struct Case
    {
        const char *what;
        std::vector<Painter> painters; // top-down; the first is opaque only when `closes`
        bool closes;
        int32_t x, y;  // a point in a cell left open
        uint32_t seen; // what it shows
    };
    const Case cases[] = {
        {"an opaque layer ending inside a tile", {{{0, 0, 40, 40}, 1, 0, 0, 1}}, true, 36, 36, 0xFFFF0000u},
        {"a layer not marked opaque, alone", {{{8, 8, 48, 48}, 0, 0, 1, 1}}, false, 20, 20, 0xFF0000FFu},
        {"a layer not marked opaque over an opaque one's edge",
         {{{30, 0, 20, 64}, 0, 1, 0, 1}, {{0, 0, 40, 40}, 1, 0, 0, 1}},
         false, 44, 10, 0xFF00FF00u},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<Painter> painters = c.painters;
        std::vector<Request> requests;
        for (size_t i = 0; i < painters.size(); i++)
            requests.push_back({&painters[i], RegionOf(painters[i].rect), i + 1 == painters.size() && c.closes, false,
                                255});
        ZVTileCacheFlush(cache);
        Frame(requests);
        ASSERT_TRUE(ZVTileCacheIsValid(cache));
        MemorySurface surface(64, 64, 0);
        ASSERT_TRUE(Composite(surface, {0, 0, 64, 64}));
        EXPECT_EQ(surface.At(c.x, c.y), c.seen);
        // Where no layer reaches the window keeps what it had.
        EXPECT_EQ(surface.At(60, 60), 0u);
        EXPECT_EQ(Differences(surface, Reference(64, 64, requests)), 0u);
    }
}
} // namespace
