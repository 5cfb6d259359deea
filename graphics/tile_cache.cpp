// The tile cache. Tiles are records in one array (index 0 unused, at most 65535 in use) linked
// into a most-recently-used list; scenery tiles sit in their cell's list, sprite tiles in their
// sprite's grid. A frame's display list is a list of 16-bit commands built top-down and run from
// its end, so that compositing paints bottom-up: a tile index composites that tile; a 0 begins a
// sprite layer (its header of 13 values before it) or ends one. Column and row numbers are 16
// bits wide, so windows wider or taller than 255 tiles keep their positions.
#include "graphics/tile_cache.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <new>
#include <vector>

namespace
{
// Tile indices are 16 bits wide and 0 means no tile, which leaves 1 to 65535 for use.
constexpr uint32_t kMaxTiles = 65536;
constexpr uint32_t kMaxSprites = 65536;
// Sprite grids hold at most this many tiles along an axis.
constexpr int32_t kGridLimit = 65535;
// Stored as the bottom of a cell whose top is 0: something opaque fills the cell, so lower layers
// need not be drawn there.
constexpr uint16_t kClosed = 0xFFFF;

// NewTile lists a tile, QueueRelease moves it from listed to queued, and ReleaseTile makes it
// free. Free is 0 so that a cleared record is a free one.
enum : uint8_t
{
    kTileFree = 0,
    kTileListed = 1, // in the MRU list
    kTileQueued = 2, // on the release queue
};

// Tiles refer to one another by index, with 0 for none, because the array may move when it grows.
struct Tile
{
    uint16_t top, bottom; // layer ordinals of the run; for sprite tiles the sprite id and 0
    uint16_t next, previous;
    uint16_t column, row;
    uint8_t alpha; // 255 opaque, 127 some transparency; a solid tile's colour alpha
    uint8_t solid;
    uint8_t state;
    uint8_t stored; // holds a back-end tile
    bool sprite;
    // The back end's handle when stored is set; for a solid tile, the pixel value itself.
    uintptr_t handle;
};

// Holds its tiles in a row-major grid of tile indices, 0 for an empty slot. The grid belongs to
// the sprite's own space, so its tiles can be used again wherever the sprite stands in the window.
struct Sprite
{
    ZVTileCacheRenderer renderer;
    void *context;
    bool taken;
    // Added to a pixel position within the sprite to get its position in the grid's space. A
    // positive start leaves room for tiles left of and above the sprite's origin without negative
    // numbers.
    int32_t x_offset, y_offset;
    int32_t left, top, right, bottom; // grid bounds, right and bottom exclusive
    std::vector<uint16_t> grid;
};

// The run of layers being gathered for one cell during a frame. The top and bottom are this
// frame's ordinals; the two ids are the same layers' ordinals in the last frame, 0 for a layer
// that is new. Top and bottom both 0 mean that no run is open.
struct CellState
{
    uint16_t top, bottom, top_id, bottom_id;
};

struct LayerRenderer
{
    ZVTileCacheRenderer renderer;
    void *context;
};

// C++ division rounds towards zero, but cells left of the origin need rounding down: -5 / 32 gives
// 0 with remainder -5, so the result becomes -1. CeilDiv builds on it: 33 over 32 becomes
// -FloorDiv(-33, 32) = 2.
int32_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return int32_t((a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q);
}
int32_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// An empty result keeps its computed corner and has width and height 0, so callers test it with
// IsEmpty.
ZVGfxIntegerRectangle Intersect(const ZVGfxIntegerRectangle &a, const ZVGfxIntegerRectangle &b)
{
    int64_t left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    int64_t right = std::min(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
    int64_t bottom = std::min(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
    if (right <= left || bottom <= top)
        return {int32_t(left), int32_t(top), 0, 0};
    return {int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
}

bool IsEmpty(const ZVGfxIntegerRectangle &rect) { return rect.width <= 0 || rect.height <= 0; }
} // namespace

// A frame runs from ZVTileCacheBeginFrame through the scenery and sprite calls, topmost layer
// first, to ZVTileCacheEndFrame. The calls gather runs of layers per cell, look for tiles that
// already hold them and write the display list; the end of the frame renders the tiles that were
// missing. ZVTileCacheComposite can then paint the list repeatedly. Tiles, cells, sprites and the
// MRU list last between frames, while the layer map, cell states and lists of new tiles serve one
// frame.
struct ZVTileCache
{
    // Cleared when tiles, memory or the back end fail, after which frames and compositing do
    // nothing. A flush or an activation sets it again.
    bool valid = true;
    // Set from a flush to the end of the next frame. Layer ids handed in meanwhile are ignored, as
    // the tiles and sprites they named are gone.
    bool flushed = false;
    uint32_t tile_size = 32;
    // Counts stored tiles alone; a solid tile costs nothing against the limit.
    uint32_t bytes_used = 0;
    uint32_t byte_limit = 0;
    uint32_t type = kZVCompositorTypeNone;
    ZVTileCacheBackEnd *backend = nullptr; // owned; none for type none
    ZVGfxIntegerRectangle viewport = {0, 0, 0, 0};
    uint32_t columns = 0, rows = 0;
    std::vector<std::vector<uint16_t>> cells;
    std::vector<Sprite> sprites;
    std::vector<Tile> tiles = std::vector<Tile>(1);
    uint16_t mru_head = 0, mru_tail = 0;
    // The first tile in the MRU list not used in the current frame. It and those after it, down to
    // the tail, may be evicted; 0 means that there are none.
    uint16_t idle = 0;
    std::vector<uint16_t> release;
    std::deque<uint16_t> free_list;
    std::vector<uint16_t> display;
    // Indexed by a layer's ordinal in the last frame, gives its ordinal in this one, or 0 if the
    // layer has not been passed again.
    std::vector<uint16_t> layer_map;
    std::vector<LayerRenderer> layers = std::vector<LayerRenderer>(1);
    uint32_t previous_layer_count = 0;
    std::vector<uint16_t> new_scenery, new_sprites;
    std::vector<CellState> cell_states;
    bool in_frame = false;
};

namespace
{
uint32_t TileBytes(ZVTileCache *cache) { return cache->tile_size * cache->tile_size * 4; }

// ---- The MRU list ------------------------------------------------------------------------------

void Unlink(ZVTileCache *cache, uint16_t index)
{
    Tile &tile = cache->tiles[index];
    if (tile.previous != 0)
        cache->tiles[tile.previous].next = tile.next;
    else
        cache->mru_head = tile.next;
    if (tile.next != 0)
        cache->tiles[tile.next].previous = tile.previous;
    else
        cache->mru_tail = tile.previous;
    // The next tile is older still and so idle too; when the tail leaves, idle becomes 0.
    if (cache->idle == index)
        cache->idle = tile.next;
    tile.next = tile.previous = 0;
}

// Leaves idle as it is, so the tile stands ahead of the idle ones and MakeRoom cannot evict it
// during this frame.
void PushHead(ZVTileCache *cache, uint16_t index)
{
    Tile &tile = cache->tiles[index];
    tile.previous = 0;
    tile.next = cache->mru_head;
    if (cache->mru_head != 0)
        cache->tiles[cache->mru_head].previous = index;
    cache->mru_head = index;
    if (cache->mru_tail == 0)
        cache->mru_tail = index;
    tile.state = kTileListed;
}

void Touch(ZVTileCache *cache, uint16_t index)
{
    // The order is right already, but idle must still step past the tile, or a tile in use this
    // frame would count as evictable. This happens with the first tile touched after BeginFrame,
    // when idle equals the head.
    if (cache->mru_head == index)
    {
        if (cache->idle == index)
            cache->idle = cache->tiles[index].next;
        return;
    }
    Unlink(cache, index);
    PushHead(cache, index);
}

// ---- Tile records --------------------------------------------------------------------------------

bool NewTile(ZVTileCache *cache, uint16_t &r_index)
{
    uint32_t index;
    if (!cache->free_list.empty())
    {
        index = cache->free_list.front();
        cache->free_list.pop_front();
    }
    else
    {
        // With no index left the whole cache turns invalid, and the caller has to stop, as r_index
        // is not set.
        if (cache->tiles.size() >= kMaxTiles)
        {
            cache->valid = false;
            return false;
        }
        index = uint32_t(cache->tiles.size());
        // The array may move here, so a Tile reference taken before a call to NewTile must not be
        // used after it.
        cache->tiles.push_back(Tile{});
    }
    cache->tiles[index] = Tile{};
    PushHead(cache, uint16_t(index));
    r_index = uint16_t(index);
    return true;
}

// Gives none for a position outside the grid. Tiles dropped by a resize carry column 65535 for
// this reason, so that their release does not search a cell they no longer belong to.
std::vector<uint16_t> *CellOf(ZVTileCache *cache, const Tile &tile)
{
    if (tile.column >= cache->columns || tile.row >= cache->rows)
        return nullptr;
    return &cache->cells[size_t(tile.row) * cache->columns + tile.column];
}

// Takes the tile out of its cell or grid, frees its back-end tile and puts it on the free list.
void ReleaseTile(ZVTileCache *cache, uint16_t index)
{
    Tile &tile = cache->tiles[index];
    if (tile.sprite)
    {
        // For a sprite tile the top is the sprite's id, which is one more than its place in the
        // array.
        if (tile.top != 0 && tile.top <= cache->sprites.size())
        {
            Sprite &sprite = cache->sprites[tile.top - 1];
            // The tile may lie outside the present bounds, since GrowGrid sets a dropped tile's
            // column to the limit; its slot must not be computed then.
            if (tile.column >= sprite.left && tile.column < sprite.right && tile.row >= sprite.top &&
                tile.row < sprite.bottom)
            {
                uint16_t &slot = sprite.grid[size_t(tile.row - sprite.top) * (sprite.right - sprite.left) +
                                             (tile.column - sprite.left)];
                // A newer tile may hold the slot by now, and that one must stay.
                if (slot == index)
                    slot = 0;
            }
        }
    }
    else if (std::vector<uint16_t> *cell = CellOf(cache, tile))
    {
        auto found = std::find(cell->begin(), cell->end(), index);
        if (found != cell->end())
            cell->erase(found);
    }
    if (tile.stored)
    {
        if (cache->backend != nullptr)
            cache->backend->DestroyTile(tile.handle);
        cache->bytes_used -= TileBytes(cache);
    }
    // A queued tile has left the list, and its links are 0. Unlinking it again would set the head
    // and the tail to 0 and lose the whole list.
    if (tile.state == kTileListed)
        Unlink(cache, index);
    tile = Tile{};
    cache->free_list.push_back(index);
}

// Takes the tile out of use but keeps its pixels and record until the next BeginFrame, because the
// last display list may still name it and callers may be walking its cell. A tile already queued
// is passed over, so it enters the queue once.
void QueueRelease(ZVTileCache *cache, uint16_t index)
{
    Tile &tile = cache->tiles[index];
    if (tile.state != kTileListed)
        return;
    Unlink(cache, index);
    tile.state = kTileQueued;
    cache->release.push_back(index);
}

void ReleaseQueued(ZVTileCache *cache)
{
    std::vector<uint16_t> queued;
    queued.swap(cache->release);
    for (uint16_t index : queued)
        if (cache->tiles[index].state == kTileQueued)
            ReleaseTile(cache, index);
}

// Evicts idle tiles, least recently used first, until one more tile fits.
bool MakeRoom(ZVTileCache *cache)
{
    // With 4096-byte tiles, a limit of 8192 and 8192 in use, one more tile would make 12288, so
    // one stored tile must go. Evicting a solid tile frees no bytes, and the loop then goes on to
    // the next.
    while (uint64_t(cache->bytes_used) + TileBytes(cache) > cache->byte_limit)
    {
        // The tiles left in the list are in use this frame, so evicting one would leave a hole in
        // the display list. The limit is too small for the frame and the cache turns invalid.
        if (cache->idle == 0)
        {
            cache->valid = false;
            return false;
        }
        uint16_t tail = cache->mru_tail;
        // The tail is the last idle tile, so the idle part of the list ends with it.
        if (tail == cache->idle)
            cache->idle = 0;
        ReleaseTile(cache, tail);
    }
    return true;
}

// ---- Cells ------------------------------------------------------------------------------------------

struct CellRange
{
    // Right and bottom are exclusive. Sprite grids use the same form for their tile ranges.
    int32_t left, top, right, bottom;
};

// The cells a device rectangle touches (or, with covered, lies over completely).
CellRange CellsOf(ZVTileCache *cache, const ZVGfxIntegerRectangle &rect, bool covered)
{
    int64_t size = cache->tile_size;
    int64_t x = int64_t(rect.x) - cache->viewport.x, y = int64_t(rect.y) - cache->viewport.y;
    CellRange range;
    // With 32-pixel cells, a rectangle from x 10 to 70 touches cells 0 to 2, since 10 rounds down
    // to 0 and 70 rounds up to 3. It covers cell 1 alone, since 10 rounds up to 1 and 70 down to
    // 2.
    if (covered)
    {
        range.left = CeilDiv(x, size);
        range.top = CeilDiv(y, size);
        range.right = FloorDiv(x + rect.width, size);
        range.bottom = FloorDiv(y + rect.height, size);
    }
    else
    {
        range.left = FloorDiv(x, size);
        range.top = FloorDiv(y, size);
        range.right = CeilDiv(x + rect.width, size);
        range.bottom = CeilDiv(y + rect.height, size);
    }
    // Clipping to the grid lets callers index cells without further tests. A covered range may end
    // before it starts, as for a rectangle from x 10 to 20, where left is 1 and right 0; loops
    // over it then do nothing.
    range.left = std::max(range.left, 0);
    range.top = std::max(range.top, 0);
    range.right = std::min<int32_t>(range.right, int32_t(cache->columns));
    range.bottom = std::min<int32_t>(range.bottom, int32_t(cache->rows));
    return range;
}

bool Inside(const CellRange &range, int32_t column, int32_t row)
{
    return column >= range.left && column < range.right && row >= range.top && row < range.bottom;
}

// Guards the invalidation calls: after a flush there is nothing to release, and the ids that
// callers hold belong to the time before it.
bool Usable(ZVTileCache *cache) { return cache != nullptr && cache->valid && !cache->flushed; }

// Queues every scenery tile in the rectangle's cells whose run satisfies the test.
template <typename Test> void ReleaseInCells(ZVTileCache *cache, const ZVGfxIntegerRectangle &rect, Test test)
{
    CellRange range = CellsOf(cache, rect, false);
    for (int32_t row = range.top; row < range.bottom; row++)
        for (int32_t column = range.left; column < range.right; column++)
        {
            std::vector<uint16_t> &cell = cache->cells[size_t(row) * cache->columns + column];
            for (uint16_t index : cell)
            {
                const Tile &tile = cache->tiles[index];
                // The test sees the ordinals kept in the tile, which are the ids that callers got
                // from ZVTileCacheRenderScenery.
                if (test(tile.top, tile.bottom))
                    QueueRelease(cache, index);
            }
        }
}

// ---- Emitting ---------------------------------------------------------------------------------------

void Emit(ZVTileCache *cache, uint16_t index) { cache->display.push_back(index); }

// Ends the cell's run with a tile, either one kept from before or a new one to be rendered at the
// end of the frame. Afterwards the cell is closed if the tile is opaque, or ready for a new run.
void EmitRun(ZVTileCache *cache, uint32_t column, uint32_t row, bool opaque)
{
    CellState &state = cache->cell_states[size_t(row) * cache->columns + column];
    uint16_t found = 0;
    // A layer that is new this frame has id 0, and no kept tile can show it.
    if (state.top_id != 0 && state.bottom_id != 0)
        for (uint16_t index : cache->cells[size_t(row) * cache->columns + column])
        {
            const Tile &tile = cache->tiles[index];
            // Kept tiles still carry the last frame's ordinals at this point, so they are compared
            // with the ids and not with this frame's top and bottom. Only the ends of the run are
            // compared: a change to a layer between them must have been reported through the
            // invalidation calls.
            if (tile.state == kTileListed && tile.top == state.top_id && tile.bottom == state.bottom_id)
            {
                found = index;
                break;
            }
        }
    if (found != 0)
        Touch(cache, found);
    else
    {
        if (!NewTile(cache, found))
            return;
        Tile &tile = cache->tiles[found];
        // The new tile takes this frame's ordinals at once. It joins its cell only after
        // rendering, when the older tiles there have been renumbered.
        tile.top = state.top;
        tile.bottom = state.bottom;
        tile.column = uint16_t(column);
        tile.row = uint16_t(row);
        // A first estimate that decides whether the cell closes; Upload replaces it with what the
        // pixels show.
        tile.alpha = opaque ? 255 : 127;
        cache->new_scenery.push_back(found);
    }
    uint8_t alpha = cache->tiles[found].alpha;
    // A wholly transparent tile changes nothing on the screen, so it is kept for later frames but
    // not composited.
    if (alpha != 0)
        Emit(cache, found);
    // This also holds when the caller could not promise an opaque run: a kept tile whose pixels
    // proved opaque hides what lies below it just as well.
    if (alpha == 255)
        state = CellState{0, kClosed, 0, 0};
    else
        state = CellState{0, 0, 0, 0};
}

bool CellClosed(const CellState &state) { return state.top == 0 && state.bottom == kClosed; }
bool CellEmpty(const CellState &state) { return state.top == 0 && state.bottom == 0; }

// The header of a sprite layer: read back from the end as x offset, y offset, clip x, y, width,
// height (two values each, high half first), then ink and opacity.
void PushWord(std::vector<uint16_t> &list, int32_t value)
{
    // A 32-bit value takes two entries: -64 is stored as 0xFFFF, 0xFFC0, and ReadWord joins them
    // back into -64. Going through unsigned keeps the sign bits intact.
    list.push_back(uint16_t(uint32_t(value) >> 16));
    list.push_back(uint16_t(uint32_t(value) & 0xFFFF));
}
int32_t ReadWord(const std::vector<uint16_t> &list, size_t at)
{
    return int32_t((uint32_t(list[at]) << 16) | list[at + 1]);
}

// ---- Sprite grids -----------------------------------------------------------------------------------

// Grows the sprite's grid to hold the tiles in range (sprite tile coordinates, moved when the
// grid shifts).
void GrowGrid(ZVTileCache *cache, uint32_t id, CellRange &x_needed)
{
    Sprite &sprite = cache->sprites[id - 1];
    // A sprite just created has empty bounds and no grid, so there is nothing to join with or to
    // move.
    bool present = sprite.right > sprite.left && sprite.bottom > sprite.top;
    CellRange bounds = x_needed;
    if (present)
    {
        bounds.left = std::min(bounds.left, sprite.left);
        bounds.top = std::min(bounds.top, sprite.top);
        bounds.right = std::max(bounds.right, sprite.right);
        bounds.bottom = std::max(bounds.bottom, sprite.bottom);
    }
    if (present && bounds.left == sprite.left && bounds.top == sprite.top && bounds.right == sprite.right &&
        bounds.bottom == sprite.bottom)
        return;
    // Gives the shift that brings a range within 0 to the limit. A low end of -3 gives 3. A range
    // from 10 to 65540 gives -5, and the shift down stops at -low so that the low end does not
    // fall below 0.
    auto shift_of = [](int32_t low, int32_t high) {
        if (low < 0)
            return -low;
        if (high > kGridLimit)
            return std::max(kGridLimit - high, -low);
        return 0;
    };
    int32_t dx = shift_of(bounds.left, bounds.right), dy = shift_of(bounds.top, bounds.bottom);
    std::vector<uint16_t> old_grid;
    old_grid.swap(sprite.grid);
    CellRange old = {sprite.left, sprite.top, sprite.right, sprite.bottom};
    // A range wider than the limit cannot fit even after the shift and is cut off here.
    bounds = {std::max(bounds.left + dx, 0), std::max(bounds.top + dy, 0), std::min(bounds.right + dx, kGridLimit),
              std::min(bounds.bottom + dy, kGridLimit)};
    sprite.left = bounds.left;
    sprite.top = bounds.top;
    sprite.right = bounds.right;
    sprite.bottom = bounds.bottom;
    sprite.grid.assign(size_t(bounds.right - bounds.left) * size_t(bounds.bottom - bounds.top), 0);
    // The offset moves by the same whole tiles as the grid, so each tile still stands for the same
    // pixels of the sprite.
    sprite.x_offset += dx * int32_t(cache->tile_size);
    sprite.y_offset += dy * int32_t(cache->tile_size);
    int32_t old_width = old.right - old.left;
    for (int32_t row = old.top; present && row < old.bottom; row++)
        for (int32_t column = old.left; column < old.right; column++)
        {
            uint16_t index = old_grid[size_t(row - old.top) * old_width + (column - old.left)];
            if (index == 0)
                continue;
            int32_t c = column + dx, r = row + dy;
            // Cut off by the limit above, the tile has no slot in the new grid.
            if (c < bounds.left || c >= bounds.right || r < bounds.top || r >= bounds.bottom)
            {
                // Out of the grid: the slot is gone already.
                Tile &tile = cache->tiles[index];
                // Right is at most this limit and exclusive, so ReleaseTile finds the column out
                // of bounds and leaves the grid alone.
                tile.column = uint16_t(kGridLimit);
                QueueRelease(cache, index);
                continue;
            }
            // Tile and slot must agree on the position, as rendering and release both find the
            // slot from the tile.
            cache->tiles[index].column = uint16_t(c);
            cache->tiles[index].row = uint16_t(r);
            sprite.grid[size_t(r - bounds.top) * (bounds.right - bounds.left) + (c - bounds.left)] = index;
        }
    // The caller goes on with this range, so it has to follow the shift.
    x_needed = {x_needed.left + dx, x_needed.top + dy, x_needed.right + dx, x_needed.bottom + dy};
}

// Does no checking: column and row must lie within the sprite's bounds.
uint16_t &GridSlot(Sprite &sprite, int32_t column, int32_t row)
{
    return sprite.grid[size_t(row - sprite.top) * (sprite.right - sprite.left) + (column - sprite.left)];
}

// ---- Uploading --------------------------------------------------------------------------------------

bool Upload(ZVTileCache *cache, uint16_t index, const uint8_t *pixels, uint32_t stride)
{
    uint32_t size = cache->tile_size;
    // The OR and the AND of the pixels are equal exactly when the pixels are all the same.
    // 0xFF000000 and 0xFF0000FF give 0xFF0000FF and 0xFF000000, so that tile is not solid.
    uint32_t all_or = 0, all_and = 0xFFFFFFFF;
    for (uint32_t y = 0; y < size; y++)
    {
        const uint32_t *row = reinterpret_cast<const uint32_t *>(pixels + size_t(y) * stride);
        for (uint32_t x = 0; x < size; x++)
        {
            all_or |= row[x];
            all_and &= row[x];
        }
    }
    Tile &tile = cache->tiles[index];
    // A tile of one colour needs no back-end memory: the pixel value goes into handle, and
    // compositing fills the square with it.
    if (all_or == all_and)
    {
        tile.solid = 1;
        tile.alpha = uint8_t(all_or >> 24);
        tile.handle = all_or;
        return true;
    }
    if (!MakeRoom(cache))
        return false;
    Tile &kept = cache->tiles[index];
    // The AND keeps 255 in the alpha byte only if each pixel has alpha 255.
    kept.alpha = (all_and >> 24) == 255 ? 255 : 127;
    // Without a back end a tile of mixed colours has nowhere to go, so the frame fails; solid
    // tiles never get this far.
    if (cache->backend == nullptr || !cache->backend->CreateTile(size, pixels, stride, kept.handle))
    {
        cache->valid = false;
        return false;
    }
    kept.stored = 1;
    cache->bytes_used += TileBytes(cache);
    return true;
}

// A transparent bitmap over the bounds, its context translated to them and clipped to the region.
struct Canvas
{
    ZVGfxIntegerRectangle bounds;
    std::vector<uint32_t> pixels;
    ZVGfxContext *context = nullptr;
    // The context draws into the pixels, and this body runs before the vector is destroyed, so the
    // context goes first.
    ~Canvas() { ZVGfxContextRelease(context); }
    uint32_t Stride() const { return uint32_t(bounds.width) * 4; }
    // Takes the coordinates the renderers draw in, not positions counted from the bitmap's corner.
    const uint8_t *At(int32_t x, int32_t y) const
    {
        return reinterpret_cast<const uint8_t *>(pixels.data()) + size_t(y - bounds.y) * Stride() +
               size_t(x - bounds.x) * 4;
    }
};

// Fails for an empty region. The context points into the pixel vector, which must not be resized
// while the context is in use.
bool MakeCanvas(ZVGfxRegion *region, Canvas &r_canvas)
{
    r_canvas.bounds = ZVGfxRegionGetBounds(region);
    if (IsEmpty(r_canvas.bounds))
        return false;
    r_canvas.pixels.assign(size_t(r_canvas.bounds.width) * size_t(r_canvas.bounds.height), 0);
    if (!ZVGfxContextCreateWithPixels(uint32_t(r_canvas.bounds.width), uint32_t(r_canvas.bounds.height),
                                      r_canvas.Stride(), r_canvas.pixels.data(), true, r_canvas.context))
        return false;
    // Renderers draw in their own coordinates: with bounds starting at x 100, a point at 100 lands
    // in bitmap column 0. The clip is set after the translation, so the region is given in those
    // coordinates too.
    ZVGfxContextTranslateCTM(r_canvas.context, float(-r_canvas.bounds.x), float(-r_canvas.bounds.y));
    ZVGfxContextClipToRegion(r_canvas.context, region);
    return true;
}

// Tiles are added sprite by sprite, so neighbours in the list with the same id form a group, which
// is rendered with one call of its renderer and then cut into tiles.
bool RenderSpriteTiles(ZVTileCache *cache)
{
    int32_t size = int32_t(cache->tile_size);
    std::vector<uint16_t> &list = cache->new_sprites;
    for (size_t start = 0; start < list.size();)
    {
        uint16_t id = cache->tiles[list[start]].top;
        size_t end = start;
        while (end < list.size() && cache->tiles[list[end]].top == id)
            end++;
        Sprite &sprite = cache->sprites[id - 1];
        ZVGfxRegion *region;
        if (!ZVGfxRegionCreate(region))
            return false;
        for (size_t i = start; i < end; i++)
        {
            const Tile &tile = cache->tiles[list[i]];
            // Taking the offset off turns the grid position back into pixels of the sprite itself,
            // the space its renderer draws in.
            ZVGfxRegionAddRect(region, {tile.column * size - sprite.x_offset, tile.row * size - sprite.y_offset,
                                        size, size});
        }
        Canvas canvas;
        bool made = MakeCanvas(region, canvas);
        ZVGfxRegionDestroy(region);
        if (!made)
            return false;
        if (sprite.renderer != nullptr)
            sprite.renderer(sprite.context, canvas.context, canvas.bounds);
        for (size_t i = start; i < end; i++)
        {
            uint16_t index = list[i];
            Tile &tile = cache->tiles[index];
            // The tile was taken out of use after it was listed as new, so its pixels are not
            // wanted.
            if (tile.state != kTileListed)
                continue;
            // From here on the next frames find the tile through its slot.
            if (tile.column >= sprite.left && tile.column < sprite.right && tile.row >= sprite.top &&
                tile.row < sprite.bottom)
                GridSlot(sprite, tile.column, tile.row) = index;
            if (!Upload(cache, index, canvas.At(tile.column * size - sprite.x_offset, tile.row * size - sprite.y_offset),
                        canvas.Stride()))
                return false;
        }
        start = end;
    }
    return true;
}

// The new tiles of a frame share one bitmap and one pass over the layers. The pass goes from the
// highest ordinal, the lowest layer, to the smallest, so that higher layers draw over lower ones.
bool RenderSceneryTiles(ZVTileCache *cache)
{
    std::vector<uint16_t> &list = cache->new_scenery;
    if (list.empty())
        return true;
    int32_t size = int32_t(cache->tile_size);
    auto square = [&](const Tile &tile) {
        return ZVGfxIntegerRectangle{cache->viewport.x + tile.column * size, cache->viewport.y + tile.row * size, size,
                                     size};
    };
    // Two orders of the same tiles serve the pass. This one has the lowest tops first and is read
    // from the front; the list sorted by bottom is read from its end. Both therefore follow the
    // falling ordinal.
    std::vector<uint16_t> by_top = list;
    std::sort(by_top.begin(), by_top.end(),
              [cache](uint16_t a, uint16_t b) { return cache->tiles[a].top > cache->tiles[b].top; });
    std::sort(list.begin(), list.end(),
              [cache](uint16_t a, uint16_t b) { return cache->tiles[a].bottom < cache->tiles[b].bottom; });
    ZVGfxRegion *region;
    if (!ZVGfxRegionCreate(region))
        return false;
    for (uint16_t index : list)
        ZVGfxRegionAddRect(region, square(cache->tiles[index]));
    Canvas canvas;
    bool made = MakeCanvas(region, canvas);
    ZVGfxRegionDestroy(region);
    if (!made)
        return false;
    // From the lowest layer up: each tile is cleared just before its lowest layer draws and
    // taken just after its highest.
    size_t next_bottom = list.size(); // tiles [next_bottom, end) are the ones still to clear
    size_t next_top = 0;
    // The last tile by bottom has the lowest layer of them all, and the last by top has the
    // highest, so layers that no new tile needs at either end are not drawn.
    uint32_t lowest = cache->tiles[list.back()].bottom;
    uint32_t highest = cache->tiles[by_top.back()].top;
    // Take tile A with layers 1 to 3 and tile B with layer 2 alone. At 3, A is cleared and layer 3
    // draws; at 2, B is cleared, layer 2 draws and B is taken; at 1, layer 1 draws and A is taken.
    // The test against 0 keeps the unsigned counter from wrapping.
    for (uint32_t ordinal = lowest; ordinal >= highest && ordinal > 0; ordinal--)
    {
        // Layers below this tile's run may have drawn into its square on behalf of other tiles,
        // and that must not show in it.
        while (next_bottom > 0 && cache->tiles[list[next_bottom - 1]].bottom == ordinal)
        {
            next_bottom--;
            ZVGfxIntegerRectangle area = square(cache->tiles[list[next_bottom]]);
            for (int32_t y = 0; y < size; y++)
                memset(const_cast<uint8_t *>(canvas.At(area.x, area.y + y)), 0, size_t(size) * 4);
        }
        if (ordinal < cache->layers.size() && cache->layers[ordinal].renderer != nullptr)
        {
            // What a renderer does to the clip, the transform or the ink must not carry over to
            // the next layer.
            ZVGfxContextSave(canvas.context);
            cache->layers[ordinal].renderer(cache->layers[ordinal].context, canvas.context, canvas.bounds);
            ZVGfxContextRestore(canvas.context);
        }
        while (next_top < by_top.size() && cache->tiles[by_top[next_top]].top == ordinal)
        {
            uint16_t index = by_top[next_top++];
            ZVGfxIntegerRectangle area = square(cache->tiles[index]);
            // The pixels have to be copied now, before a layer above the run draws over them.
            if (cache->tiles[index].state == kTileListed && !Upload(cache, index, canvas.At(area.x, area.y), canvas.Stride()))
                return false;
        }
    }
    // The stored tiles take this frame's ordinals; the new ones join their cells.
    auto renumber = [cache](uint16_t old) -> uint16_t { return old < cache->layer_map.size() ? cache->layer_map[old] : 0; };
    for (std::vector<uint16_t> &cell : cache->cells)
        for (uint16_t index : cell)
        {
            Tile &tile = cache->tiles[index];
            // A layer that was not passed again maps to 0. Such a tile matches no later run, since
            // EmitRun wants both ids non-zero, so it ages to the tail of the MRU list and is
            // evicted from there.
            tile.top = renumber(tile.top);
            tile.bottom = renumber(tile.bottom);
        }
    std::sort(list.begin(), list.end(), [cache](uint16_t a, uint16_t b) {
        const Tile &x = cache->tiles[a], &y = cache->tiles[b];
        return x.row != y.row ? x.row < y.row : x.column < y.column;
    });
    // Joining comes after the renumbering because the new tiles have this frame's ordinals
    // already, and mapping them a second time would spoil them.
    for (uint16_t index : list)
        if (std::vector<uint16_t> *cell = CellOf(cache, cache->tiles[index]);
            cell != nullptr && cache->tiles[index].state == kTileListed)
            cell->push_back(index);
    return true;
}

void DestroyBackEnd(ZVTileCache *cache)
{
    delete cache->backend;
    cache->backend = nullptr;
}

// Other types get no back end. Their frames can keep solid tiles, but one tile of mixed colours
// makes the cache invalid.
void InstallBackEnd(ZVTileCache *cache)
{
    if (cache->type != kZVCompositorTypeSoftware)
        return;
    cache->backend = ZVSoftwareTileBackEndCreate(cache);
    if (cache->backend == nullptr)
        cache->valid = false;
}

void ResizeGrid(ZVTileCache *cache, const ZVGfxIntegerRectangle &viewport)
{
    uint32_t size = cache->tile_size;
    // A part of a cell at the edge counts as a cell: a width of 100 with 32-pixel tiles gives 4
    // columns.
    uint32_t columns = viewport.width > 0 ? uint32_t(CeilDiv(viewport.width, size)) : 0;
    uint32_t rows = viewport.height > 0 ? uint32_t(CeilDiv(viewport.height, size)) : 0;
    std::vector<std::vector<uint16_t>> cells(size_t(columns) * rows);
    // A scenery tile shows the part of the window under its cell, so it stays right only while the
    // origin does. A change of size alone keeps the cells that old and new grid share.
    bool same_origin = viewport.x == cache->viewport.x && viewport.y == cache->viewport.y;
    for (uint32_t row = 0; row < cache->rows; row++)
        for (uint32_t column = 0; column < cache->columns; column++)
        {
            std::vector<uint16_t> &old = cache->cells[size_t(row) * cache->columns + column];
            // The swap leaves the old cell empty, so the loops below meet only the tiles that were
            // not carried over.
            if (same_origin && row < rows && column < columns)
                cells[size_t(row) * columns + column].swap(old);
        }
    for (std::vector<uint16_t> &old : cache->cells)
        for (uint16_t index : old)
            QueueRelease(cache, index);
    // Queued tiles left in the old cells are found by nothing any more.
    for (std::vector<uint16_t> &old : cache->cells)
        for (uint16_t index : old)
            cache->tiles[index].column = uint16_t(0xFFFF);
    cache->cells.swap(cells);
    cache->columns = columns;
    cache->rows = rows;
    cache->viewport = viewport;
}
} // namespace

// ---- Life -------------------------------------------------------------------------------------------

ZVTileCache *ZVTileCacheCreate(uint32_t tile_size, uint32_t byte_limit)
{
    // Powers of two from 16 to 256 pass: 32 & 31 is 0, while 48 & 47 is 32 and is refused. The new
    // cache has type none, so it needs ZVTileCacheSetType before it can store tiles of mixed
    // colours.
    if (tile_size < 16 || tile_size > 256 || (tile_size & (tile_size - 1)) != 0)
        return nullptr;
    ZVTileCache *cache = new (std::nothrow) ZVTileCache;
    if (cache == nullptr)
        return nullptr;
    cache->tile_size = tile_size;
    cache->byte_limit = byte_limit;
    return cache;
}

void ZVTileCacheDestroy(ZVTileCache *cache)
{
    if (cache == nullptr)
        return;
    // The flush hands the stored tiles back while their back end still exists.
    ZVTileCacheFlush(cache);
    DestroyBackEnd(cache);
    delete cache;
}

// The flush comes first because handles mean something only to the back end that made them, and
// the new one must not be given them.
void ZVTileCacheSetType(ZVTileCache *cache, uint32_t type)
{
    ZVTileCacheFlush(cache);
    cache->type = type;
    DestroyBackEnd(cache);
    InstallBackEnd(cache);
}

void ZVTileCacheActivate(ZVTileCache *cache)
{
    DestroyBackEnd(cache);
    // Set before the back end is installed, as a failure there clears it again.
    cache->valid = true;
    InstallBackEnd(cache);
}

void ZVTileCacheDeactivate(ZVTileCache *cache)
{
    ZVTileCacheFlush(cache);
    DestroyBackEnd(cache);
    // Has to come last, because the flush sets valid to true.
    cache->valid = false;
}

void ZVTileCacheSetTileSize(ZVTileCache *cache, uint32_t size)
{
    if (size < 16 || size > 256 || (size & (size - 1)) != 0)
        return;
    // Flushed under the old size, as bytes_used counts tiles of that size and a later release
    // would subtract the wrong amount.
    if (size != cache->tile_size)
        ZVTileCacheFlush(cache);
    // The grid is rebuilt without any scenery tile, also for an unchanged size.
    ZVGfxIntegerRectangle viewport = cache->viewport;
    // Shrinking the grid to nothing first queues what the cells hold, so that no tile of the old
    // size is carried into the new grid.
    ResizeGrid(cache, {viewport.x, viewport.y, 0, 0});
    cache->tile_size = size;
    ResizeGrid(cache, viewport);
}

void ZVTileCacheSetCacheLimit(ZVTileCache *cache, uint32_t bytes)
{
    // A limit below the present use drops all tiles at once instead of trimming; a limit that
    // still fits leaves them alone.
    if (bytes < cache->bytes_used)
        ZVTileCacheFlush(cache);
    cache->byte_limit = bytes;
}

void ZVTileCacheSetViewport(ZVTileCache *cache, const ZVGfxIntegerRectangle &viewport)
{
    // The flush also makes the cache valid again, so a cache that failed in one frame starts
    // afresh when the viewport is next set, even to the same rectangle.
    if (!cache->valid)
        ZVTileCacheFlush(cache);
    if (viewport.x == cache->viewport.x && viewport.y == cache->viewport.y && viewport.width == cache->viewport.width &&
        viewport.height == cache->viewport.height)
        return;
    ResizeGrid(cache, viewport);
}

bool ZVTileCacheIsValid(ZVTileCache *cache) { return cache != nullptr && cache->valid; }
bool ZVTileCacheWasFlushed(ZVTileCache *cache) { return cache != nullptr && cache->flushed; }
uint32_t ZVTileCacheGetTileSize(ZVTileCache *cache) { return cache->tile_size; }
uint32_t ZVTileCacheGetCacheLimit(ZVTileCache *cache) { return cache->byte_limit; }
uint32_t ZVTileCacheGetType(ZVTileCache *cache) { return cache->type; }
uint32_t ZVTileCacheGetBytesUsed(ZVTileCache *cache) { return cache->bytes_used; }

// Forgets tiles and sprites but keeps the viewport, the grid's size, the type and the limit. The
// next frame therefore renders anew whatever it needs.
void ZVTileCacheFlush(ZVTileCache *cache)
{
    if (cache == nullptr)
        return;
    for (Tile &tile : cache->tiles)
        if (tile.stored && cache->backend != nullptr)
            cache->backend->DestroyTile(tile.handle);
    if (cache->backend != nullptr)
        cache->backend->Flush();
    for (std::vector<uint16_t> &cell : cache->cells)
        cell.clear();
    cache->sprites.clear();
    // One record stays at index 0, so that 0 can go on meaning no tile.
    cache->tiles.assign(1, Tile{});
    cache->bytes_used = 0;
    cache->valid = true;
    cache->flushed = true;
    cache->mru_head = cache->mru_tail = cache->idle = 0;
    cache->release.clear();
    cache->free_list.clear();
    cache->display.clear();
    cache->new_scenery.clear();
    cache->new_sprites.clear();
}

// Evicts what the latest frame did not use, from the tail up to idle. Called between frames, it
// leaves the tiles of the display list in place, so compositing still works.
void ZVTileCachePurgeIdle(ZVTileCache *cache)
{
    while (cache->idle != 0)
    {
        uint16_t tail = cache->mru_tail;
        if (tail == cache->idle)
            cache->idle = 0;
        ReleaseTile(cache, tail);
    }
    if (cache->backend != nullptr)
        cache->backend->Flush();
}

// ---- Frames -----------------------------------------------------------------------------------------

void ZVTileCacheBeginFrame(ZVTileCache *cache)
{
    if (!cache->valid)
        return;
    // Entry 0 stands for no layer. After a flush it is the only entry, so no old id can be mapped.
    cache->layer_map.assign(cache->flushed ? 1 : cache->previous_layer_count + 1, 0);
    cache->cell_states.assign(size_t(cache->columns) * cache->rows, CellState{0, 0, 0, 0});
    // The old display list is dropped right after this, so nothing names the released tiles any
    // more.
    ReleaseQueued(cache);
    cache->display.clear();
    cache->new_scenery.clear();
    cache->new_sprites.clear();
    // Entry 0 is a placeholder that makes the ordinals start at 1.
    cache->layers.assign(1, LayerRenderer{nullptr, nullptr});
    // At the start of a frame no tile has been used yet, so the whole list is idle.
    cache->idle = cache->mru_head;
    cache->in_frame = true;
}

// Adds the next layer down. The layer's id goes in as its ordinal of the last frame and comes out
// as the one of this frame; the caller must keep it and pass it again, or the layer counts as new
// and its tiles are rendered again.
uint32_t ZVTileCacheRenderScenery(ZVTileCache *cache, ZVTileCacheLayer &x_layer)
{
    if (!cache->valid || !cache->in_frame)
        return 0;
    uint32_t id = cache->flushed ? 0 : x_layer.id;
    // Ordinals end at 0xFFFE, so that none can be mistaken for the mark of a closed cell.
    if (cache->layers.size() >= 0xFFFF)
    {
        cache->valid = false;
        return 0;
    }
    uint16_t ordinal = uint16_t(cache->layers.size());
    cache->layers.push_back(LayerRenderer{x_layer.renderer, x_layer.context});
    if (id != 0 && id < cache->layer_map.size())
        cache->layer_map[id] = ordinal;
    else
        id = 0;
    CellRange touched = CellsOf(cache, x_layer.region, false);
    CellRange covered = CellsOf(cache, x_layer.region, true);
    bool closes = x_layer.opaque && x_layer.opacity >= 255;
    for (int32_t row = touched.top; row < touched.bottom && !IsEmpty(x_layer.region); row++)
        for (int32_t column = touched.left; column < touched.right; column++)
        {
            CellState &state = cache->cell_states[size_t(row) * cache->columns + column];
            if (CellClosed(state))
                continue;
            // The first layer to reach the cell since its last run ended becomes the run's top.
            // Later ones only move the bottom.
            if (CellEmpty(state))
            {
                state.top = ordinal;
                state.top_id = uint16_t(id);
            }
            state.bottom = ordinal;
            state.bottom_id = uint16_t(id);
            // A layer that fills just part of the cell lets lower ones show, so it cannot end the
            // run. With a see-through layer 1 above an opaque layer 2, a cell goes from 1–1 to
            // 1–2, is emitted as one tile and closed.
            if (closes && Inside(covered, column, row))
                EmitRun(cache, uint32_t(column), uint32_t(row), true);
        }
    x_layer.id = ordinal;
    return ordinal;
}

// Adds a layer with tiles of its own, composited with the layer's ink, opacity and clip. Its tiles
// stay good when it moves, as they are kept in the sprite's space and not in the window's cells.
void ZVTileCacheRenderSprite(ZVTileCache *cache, ZVTileCacheLayer &x_layer)
{
    if (!cache->valid || !cache->in_frame)
        return;
    uint32_t id = cache->flushed ? 0 : x_layer.id;
    // An id that names no sprite in use is treated as 0, and the layer gets a new slot.
    if (id > cache->sprites.size() || (id != 0 && !cache->sprites[id - 1].taken))
        id = 0;
    int32_t size = int32_t(cache->tile_size);
    if (id == 0)
    {
        size_t slot = 0;
        while (slot < cache->sprites.size() && cache->sprites[slot].taken)
            slot++;
        if (slot >= kMaxSprites)
        {
            cache->valid = false;
            return;
        }
        if (slot == cache->sprites.size())
            cache->sprites.emplace_back();
        Sprite &sprite = cache->sprites[slot];
        sprite = Sprite{};
        sprite.taken = true;
        // With 32-pixel tiles the offset starts at 128 × 32 = 4096, so content can reach 128 tiles
        // left of or above the origin before the grid has to shift.
        sprite.x_offset = sprite.y_offset = (size > 255 ? 64 : 128) * size;
        id = uint32_t(slot + 1);
    }
    Sprite &sprite = cache->sprites[id - 1];
    sprite.renderer = x_layer.renderer;
    sprite.context = x_layer.context;
    // Set before the return for a hidden sprite, so that a sprite out of sight keeps its slot and
    // its tiles.
    x_layer.id = id;

    ZVGfxIntegerRectangle visible = Intersect(Intersect(x_layer.region, x_layer.clip), cache->viewport);
    if (IsEmpty(visible))
        return;
    CellRange touched = CellsOf(cache, visible, false);
    // The layers gathered so far lie above the sprite, so their runs have to enter the list before
    // it. Scenery below the sprite then starts new runs, and no tile mixes layers from both sides.
    for (int32_t row = touched.top; row < touched.bottom; row++)
        for (int32_t column = touched.left; column < touched.right; column++)
        {
            const CellState &state = cache->cell_states[size_t(row) * cache->columns + column];
            if (!CellClosed(state) && !CellEmpty(state))
                EmitRun(cache, uint32_t(column), uint32_t(row), false);
        }
    // From the window to the grid: take off the layer's corner, then add the offset. With the
    // layer at x 100, offset 4096 and the visible part starting at 110, this gives 4106, which is
    // column 128 of 32 pixels.
    int64_t sx = int64_t(visible.x) + sprite.x_offset - x_layer.region.x;
    int64_t sy = int64_t(visible.y) + sprite.y_offset - x_layer.region.y;
    CellRange needed = {FloorDiv(sx, size), FloorDiv(sy, size), CeilDiv(sx + visible.width, size),
                        CeilDiv(sy + visible.height, size)};
    GrowGrid(cache, id, needed);
    Sprite &grown = cache->sprites[id - 1];
    // The grid may have been cut at its limit, and GridSlot needs positions inside it.
    needed.left = std::max(needed.left, grown.left);
    needed.top = std::max(needed.top, grown.top);
    needed.right = std::min(needed.right, grown.right);
    needed.bottom = std::min(needed.bottom, grown.bottom);
    // Added to column × size, gives the tile's place in the viewport: with the layer at x 100, the
    // viewport at 0 and offset 4096 it is -3996, so column 128 lands at 4096 - 3996 = 100. It is
    // worked out after GrowGrid, which may change the offset.
    int32_t origin_x = x_layer.region.x - cache->viewport.x - grown.x_offset;
    int32_t origin_y = x_layer.region.y - cache->viewport.y - grown.y_offset;
    bool any = false;
    for (int32_t row = needed.top; row < needed.bottom; row++)
        for (int32_t column = needed.left; column < needed.right; column++)
        {
            // Hidden when every cell the tile's square overlaps is closed.
            ZVGfxIntegerRectangle square = {cache->viewport.x + origin_x + column * size,
                                            cache->viewport.y + origin_y + row * size, size, size};
            CellRange under = CellsOf(cache, square, false);
            bool shown = false;
            for (int32_t r = under.top; r < under.bottom && !shown; r++)
                for (int32_t c = under.left; c < under.right && !shown; c++)
                    shown = !CellClosed(cache->cell_states[size_t(r) * cache->columns + c]);
            if (!shown)
                continue;
            // The list is run from its end, so this 0, pushed before the tiles, is the one that
            // ends the layer. It waits for the first tile shown, so a hidden sprite leaves no
            // empty layer behind.
            if (!any)
            {
                cache->display.push_back(0);
                any = true;
            }
            uint16_t index = GridSlot(grown, column, row);
            // A queued tile may still sit in the slot, but its pixels are out of date and a new
            // one is made.
            if (index != 0 && cache->tiles[index].state == kTileListed)
                Touch(cache, index);
            else
            {
                if (!NewTile(cache, index))
                    return;
                Tile &tile = cache->tiles[index];
                tile.top = uint16_t(id);
                tile.bottom = 0;
                tile.sprite = true;
                tile.column = uint16_t(column);
                tile.row = uint16_t(row);
                tile.alpha = x_layer.opaque ? 255 : 127;
                cache->new_sprites.push_back(index);
            }
            if (cache->tiles[index].alpha != 0)
                Emit(cache, index);
        }
    if (any)
    {
        std::vector<uint16_t> &list = cache->display;
        // Ink in the low byte and opacity in the high one: ink 3 at opacity 255 becomes 0xFF03.
        list.push_back(uint16_t((x_layer.ink & 0xFF) | ((std::min<uint32_t>(x_layer.opacity, 255)) << 8)));
        ZVGfxIntegerRectangle clip = Intersect(x_layer.clip, cache->viewport);
        PushWord(list, clip.height);
        PushWord(list, clip.width);
        PushWord(list, clip.y);
        PushWord(list, clip.x);
        PushWord(list, origin_y);
        PushWord(list, origin_x);
        // Compositing meets this 0 first, and it tells it that the 13 values below are a header.
        list.push_back(0);
    }
    // The runs above were emitted before the sprite's tiles, so cells it hides can be closed
    // without losing anything. Only the visible part counts, as a clipped edge covers nothing.
    if (x_layer.opaque && x_layer.opacity >= 255)
    {
        CellRange covered = CellsOf(cache, visible, true);
        for (int32_t row = covered.top; row < covered.bottom; row++)
            for (int32_t column = covered.left; column < covered.right; column++)
                cache->cell_states[size_t(row) * cache->columns + column] = CellState{0, kClosed, 0, 0};
    }
}

// Finishes the display list, renders the new tiles and makes this frame's ordinals the ids for the
// next. Nothing happens without a frame begun before it.
void ZVTileCacheEndFrame(ZVTileCache *cache)
{
    if (!cache->in_frame)
        return;
    cache->in_frame = false;
    // Runs still open at the end (no opaque layer below them) are emitted as they stand.
    for (uint32_t row = 0; cache->valid && row < cache->rows; row++)
        for (uint32_t column = 0; column < cache->columns; column++)
        {
            const CellState &state = cache->cell_states[size_t(row) * cache->columns + column];
            if (!CellClosed(state) && !CellEmpty(state))
                EmitRun(cache, column, row, false);
        }
    cache->cell_states.clear();
    if (cache->valid)
    {
        ZVTileCacheBackEnd *backend = cache->backend;
        bool ok = backend == nullptr || backend->BeginFrame();
        // Each step runs only if those before it succeeded, and one failure makes the whole cache
        // invalid, since the list may name tiles that have no pixels.
        ok = ok && RenderSpriteTiles(cache) && RenderSceneryTiles(cache);
        ok = ok && (backend == nullptr || backend->EndFrame());
        if (!ok)
            cache->valid = false;
    }
    // Less the placeholder; it sets the size of the next frame's layer map.
    cache->previous_layer_count = uint32_t(cache->layers.size() - 1);
    cache->flushed = false;
}

// ---- Compositing ------------------------------------------------------------------------------------

bool ZVTileCacheComposite(ZVTileCache *cache, ZVWindowSurface *surface, ZVGfxRegion *region)
{
    if (cache == nullptr || !cache->valid)
        return false;
    // Without a back end the list is still walked and the result is true, but nothing is painted.
    ZVTileCacheBackEnd *b = cache->backend;
    if (b != nullptr && !b->BeginComposite(surface, region))
        return false;
    const std::vector<uint16_t> &list = cache->display;
    int32_t size = int32_t(cache->tile_size);
    int32_t origin_x = cache->viewport.x, origin_y = cache->viewport.y;
    bool in_layer = false, ok = true;
    // Here at is one past the entry being run, so the loop can stop at 0 without going below it.
    for (size_t at = list.size(); ok && at > 0; at--)
    {
        uint16_t command = list[at - 1];
        if (command != 0)
        {
            const Tile &tile = cache->tiles[command];
            int32_t x = origin_x + size * tile.column, y = origin_y + size * tile.row;
            if (tile.solid)
            {
                if (tile.alpha != 0 && b != nullptr)
                    ok = b->CompositeColor(x, y, uint32_t(tile.handle));
            }
            else if (tile.stored && b != nullptr)
                ok = b->CompositeTile(x, y, tile.handle);
        }
        else if (!in_layer)
        {
            // The marker is at at - 1 and its 13 values take at - 14 to at - 2, so fewer than 14
            // entries cannot hold a header.
            if (at < 14)
                break;
            size_t header = at - 14;
            int32_t clip_h = ReadWord(list, header + 1), clip_w = ReadWord(list, header + 3);
            int32_t clip_y = ReadWord(list, header + 5), clip_x = ReadWord(list, header + 7);
            // The header keeps the layer's origin relative to the viewport, so the viewport's
            // corner is added as it is for scenery tiles.
            origin_y = cache->viewport.y + ReadWord(list, header + 9);
            origin_x = cache->viewport.x + ReadWord(list, header + 11);
            uint16_t style = list[header];
            if (b != nullptr)
                ok = b->BeginLayer({clip_x, clip_y, clip_w, clip_h}, style >> 8, style & 0xFF);
            in_layer = true;
            // The loop's own step then makes at equal to header, and the next entry run is the one
            // just below the header, the sprite's last tile.
            at = header + 1;
        }
        else
        {
            if (b != nullptr)
                ok = b->EndLayer();
            in_layer = false;
            // Scenery tiles below in the list count their columns and rows from the viewport
            // again.
            origin_x = cache->viewport.x;
            origin_y = cache->viewport.y;
        }
    }
    // Called even after a failed step, as the pixels locked by BeginComposite have to be unlocked.
    if (b != nullptr && !b->EndComposite(surface))
        ok = false;
    return ok;
}

bool ZVTileCacheSnapshot(ZVTileCache *cache, uint32_t width, uint32_t height, ZVGfxImage *&r_image)
{
    // No back end here takes snapshots.
    (void)width;
    (void)height;
    (void)r_image;
    return false;
}

// ---- Invalidation -------------------------------------------------------------------------------

void ZVTileCacheInvalidateLayer(ZVTileCache *cache, uint32_t id, const ZVGfxIntegerRectangle &rect)
{
    if (!Usable(cache) || id == 0)
        return;
    // A run shows the layer when the id lies between its ends: for id 3, the run 2–4 goes and the
    // run 4–5 stays.
    ReleaseInCells(cache, rect, [id](uint32_t top, uint32_t bottom) { return top <= id && id <= bottom; });
}

void ZVTileCacheInvalidateInsertion(ZVTileCache *cache, uint32_t id, const ZVGfxIntegerRectangle &rect)
{
    if (!Usable(cache) || id <= 1)
        return;
    // Only a run that holds both neighbours of the gap is broken by a new layer between them. For
    // id 3, the run 2–3 goes, while 1–2 and 3–4 stay whole. Nothing lies above layer 1, so an
    // insertion there breaks no run.
    ReleaseInCells(cache, rect, [id](uint32_t top, uint32_t bottom) { return top <= id - 1 && id <= bottom; });
}

void ZVTileCacheInvalidateMove(ZVTileCache *cache, uint32_t id, const ZVGfxIntegerRectangle &old_rect,
                               const ZVGfxIntegerRectangle &new_rect)
{
    if (!Usable(cache) || id == 0)
        return;
    ReleaseInCells(cache, old_rect, [id](uint32_t top, uint32_t bottom) { return top <= id && id <= bottom; });
    // At the new place the run must also reach the layer below. For id 3, the run 2–4 is queued in
    // both rectangles, the run 2–3 in the old one alone.
    ReleaseInCells(cache, new_rect, [id](uint32_t top, uint32_t bottom) { return top <= id && id + 1 <= bottom; });
}

void ZVTileCacheInvalidateSprite(ZVTileCache *cache, uint32_t id, const ZVGfxIntegerRectangle &rect)
{
    if (!Usable(cache) || id == 0 || id > cache->sprites.size() || IsEmpty(rect))
        return;
    Sprite &sprite = cache->sprites[id - 1];
    int64_t size = cache->tile_size;
    // The rectangle counts from the sprite's own corner, not from the window's. With offset 4096
    // and 32-pixel tiles, x 40 to 50 becomes 4136 to 4146, which is column 129 alone.
    int64_t x = int64_t(rect.x) + sprite.x_offset, y = int64_t(rect.y) + sprite.y_offset;
    int32_t left = std::max(FloorDiv(x, size), sprite.left), top = std::max(FloorDiv(y, size), sprite.top);
    int32_t right = std::min(CeilDiv(x + rect.width, size), sprite.right);
    int32_t bottom = std::min(CeilDiv(y + rect.height, size), sprite.bottom);
    for (int32_t row = top; row < bottom; row++)
        for (int32_t column = left; column < right; column++)
        {
            uint16_t &slot = GridSlot(sprite, column, row);
            if (slot != 0)
                QueueRelease(cache, slot);
            // An empty slot makes the next frame create a tile here, while the queued one keeps
            // its pixels until then.
            slot = 0;
        }
}

void ZVTileCacheScrollSprite(ZVTileCache *cache, uint32_t id, int32_t dx, int32_t dy)
{
    if (!Usable(cache) || id == 0 || id > cache->sprites.size())
        return;
    // Shifting the offset keeps the tiles in place under content that has moved. With offset 4096
    // and dx 10, what was at pixel 30 is now at 40, and 40 + 4086 is 4126, just as 30 + 4096 was.
    // Only tiles that come into view need rendering.
    cache->sprites[id - 1].x_offset -= dx;
    cache->sprites[id - 1].y_offset -= dy;
}

void ZVTileCacheRemoveSprite(ZVTileCache *cache, uint32_t id)
{
    if (!Usable(cache) || id == 0 || id > cache->sprites.size())
        return;
    Sprite &sprite = cache->sprites[id - 1];
    // The bounds and the offset stay as they are; only the tiles go, at the start of the next
    // frame.
    for (uint16_t &slot : sprite.grid)
    {
        if (slot != 0)
            QueueRelease(cache, slot);
        slot = 0;
    }
    // The slot stays taken until the next flush; its renderer is never called again.
    sprite.renderer = nullptr;
    sprite.context = nullptr;
}
