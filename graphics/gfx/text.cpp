// Text of the graphics layer with the platform's fonts: widths measured through a process-wide
// cache, and text drawn either as filled glyph outlines (ideal layout, whose widths come from
// the font at a 256-pixel em, scaled) or rendered by the platform onto the device's pixels as a
// coverage mask filled with the fill colour (device layout).
//
// The width cache is keyed by the text and everything that changes its width: the byte length,
// the font's serial (never reused, so a freed font's entries cannot answer for a new one), the
// size with the layout flags, and the scales. Failed measurements are not cached. One lock
// guards the cache; the measuring itself runs outside it, on the calling thread's own contexts.
#include "graphics/gfx/gfx_internal.h"

#include "foundation/memory.h"
#include "platform/text.h"
#include "platform/thread.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

// ---- The cache ----------------------------------------------------------------------------------

namespace
{
uint32_t Fnv1a(const uint8_t *bytes, uint32_t length)
{
    uint32_t hash = 0x811C9DC5u;
    for (uint32_t i = 0; i < length; i++)
        hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

// The C library's generator per thread, 0 to 32767.
thread_local unsigned t_random_seed = 1;

uint32_t Random() { return uint32_t(rand_r(&t_random_seed)) & 0x7FFF; }

// The first empty slot or the slot holding the key from the hash's slot on; none when the
// table is full without it.
ZVGfxCacheSlot *Search(ZVGfxCache *cache, uint32_t hash, const uint8_t *key, uint32_t length)
{
    if (cache->entry_count == cache->slot_count)
        return nullptr;
    for (uint32_t n = 0, i = hash % cache->slot_count; n < cache->slot_count; n++, i = (i + 1) % cache->slot_count)
    {
        ZVGfxCacheSlot &slot = cache->slots[i];
        if (slot.key == nullptr)
            return &slot;
        if (slot.hash == hash && slot.key_length == length && memcmp(slot.key, key, length) == 0)
            return &slot;
    }
    return nullptr;
}

void Evict(ZVGfxCache *cache, ZVGfxCacheSlot &slot)
{
    cache->entry_count--;
    cache->bytes_used -= slot.key_length;
    free(slot.key);
    slot = {};
}

// Evicts the first occupied slot from position on; answers where it was.
uint32_t EvictFrom(ZVGfxCache *cache, uint32_t position)
{
    for (uint32_t n = 0; n < cache->slot_count; n++, position = (position + 1) % cache->slot_count)
        if (cache->slots[position].key != nullptr)
        {
            Evict(cache, cache->slots[position]);
            break;
        }
    return position;
}
} // namespace

bool ZVGfxCacheCreate(uint32_t slot_count, uint32_t entry_limit, uint32_t byte_limit, ZVGfxCache *&r_cache)
{
    uint64_t table = sizeof(ZVGfxCache) + uint64_t(slot_count) * sizeof(ZVGfxCacheSlot);
    if (slot_count == 0 || table >= byte_limit)
        return false;
    ZVGfxCache *cache;
    if (!ZVMemoryNew(cache))
        return false;
    if (!ZVMemoryNewArray(slot_count, cache->slots))
    {
        ZVMemoryDelete(cache);
        return false;
    }
    cache->slot_count = slot_count;
    cache->entry_limit = entry_limit;
    cache->byte_limit = byte_limit;
    cache->bytes_used = uint32_t(table);
    r_cache = cache;
    return true;
}

void ZVGfxCacheDestroy(ZVGfxCache *cache)
{
    if (cache == nullptr)
        return;
    // Stops at the last key, so an empty table (a run that measured nothing) is not walked.
    for (uint32_t i = 0, left = cache->entry_count; i < cache->slot_count && left > 0; i++)
        if (cache->slots[i].key != nullptr)
        {
            free(cache->slots[i].key);
            left--;
        }
    ZVMemoryDeleteArray(cache->slots);
    ZVMemoryDelete(cache);
}

uint32_t *ZVGfxCacheFind(ZVGfxCache *cache, const uint8_t *key, uint32_t key_length)
{
    ZVGfxCacheSlot *slot = Search(cache, Fnv1a(key, key_length), key, key_length);
    return slot != nullptr && slot->key != nullptr ? &slot->value : nullptr;
}

void ZVGfxCacheInsert(ZVGfxCache *cache, uint8_t *key, uint32_t key_length, uint32_t value)
{
    if (cache->bytes_used >= cache->byte_limit)
        for (uint32_t position = Random() % cache->slot_count;
             cache->bytes_used >= cache->byte_limit && cache->entry_count > 0;)
            position = EvictFrom(cache, position);
    if (cache->entry_count >= cache->entry_limit && cache->entry_count > 0)
        EvictFrom(cache, Random() % cache->slot_count);
    uint32_t hash = Fnv1a(key, key_length);
    ZVGfxCacheSlot *slot = Search(cache, hash, key, key_length);
    if (slot != nullptr && slot->key != nullptr)
    {
        slot->value = value;
        free(key);
        return;
    }
    if (slot == nullptr)
    {
        // A full table: the key's own slot is overwritten.
        slot = &cache->slots[hash % cache->slot_count];
        cache->bytes_used -= slot->key_length;
        free(slot->key);
        cache->entry_count--;
    }
    *slot = {hash, key_length, key, value};
    cache->bytes_used += key_length;
    cache->entry_count++;
}

// ---- The text-width cache -----------------------------------------------------------------------

namespace
{
ZVGfxCache *s_width_cache = nullptr;
ZVPlatformMutex *s_width_lock = nullptr;

// Text of this many bytes or more is measured every time.
const uint32_t kLongestCachedText = 65536;
const uint32_t kKeyTail = 4 + 8 + 2 + 4 + 4;

uint32_t FloatBits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return bits;
}

float FloatFromBits(uint32_t bits)
{
    float value;
    memcpy(&value, &bits, 4);
    return value;
}

// The cache, made at the first measurement: a run that measures no text never maps its slots
// (1.5 MB). None when the layer is not initialised or memory ran out; the caller holds the lock.
ZVGfxCache *WidthCacheLocked()
{
    if (s_width_cache == nullptr)
        ZVGfxCacheCreate(65535, 32767, 16776960, s_width_cache);
    return s_width_cache;
}
} // namespace

bool ZVGfxTextInitialize()
{
    if (s_width_lock != nullptr)
        return true;
    t_random_seed = unsigned(time(nullptr));
    return ZVPlatformMutexCreate(s_width_lock);
}

void ZVGfxTextFinalize()
{
    ZVGfxCacheDestroy(s_width_cache);
    ZVPlatformMutexDelete(s_width_lock);
    s_width_cache = nullptr;
    s_width_lock = nullptr;
}

ZVGfxCache *ZVGfxTextWidthCache()
{
    if (s_width_lock == nullptr)
        return nullptr;
    ZVPlatformMutexLock(s_width_lock);
    ZVGfxCache *cache = WidthCacheLocked();
    ZVPlatformMutexUnlock(s_width_lock);
    return cache;
}

namespace
{
// The width, or false when the platform could not measure.
bool Measure(const uint16_t *text, uint32_t byte_length, const ZVGfxFont &font, const ZVGfxAffineTransform &transform,
             float &r_width)
{
    uint32_t count = byte_length / 2;
    bool ideal = (font.flags & kZVGfxFontFlagIdealLayout) != 0;
    if (ideal && font.fixed_advance != 0)
    {
        r_width = float(count) * font.fixed_advance;
        return true;
    }
    double width;
    if (ideal)
    {
        ZVPlatformTextFont *em;
        if (!ZVPlatformTextFontCopyWithSize(font.handle, 256, em))
            return false;
        bool measured = ZVPlatformTextMeasure(em, text, count, 1, 1, false, width);
        ZVPlatformTextFontRelease(em);
        if (!measured)
            return false;
        r_width = float(font.size * width / 256);
        return true;
    }
    if (!ZVPlatformTextMeasure(font.handle, text, count, transform.a, transform.d, true, width))
        return false;
    r_width = float(width);
    return true;
}
} // namespace

float ZVGfxMeasurePlatformText(const uint16_t *text, uint32_t byte_length, const ZVGfxFont &font,
                               const ZVGfxAffineTransform &transform)
{
    float width;
    if (text == nullptr || byte_length < 2 || !Measure(text, byte_length, font, transform, width))
        return 0;
    return width;
}

float ZVGfxContextMeasurePlatformText(const uint16_t *text, uint32_t byte_length, const ZVGfxFont &font,
                                      const ZVGfxAffineTransform &transform)
{
    if (text == nullptr || byte_length == 0)
        return 0;
    if (byte_length >= kLongestCachedText)
        return ZVGfxMeasurePlatformText(text, byte_length, font, transform);
    if (s_width_lock == nullptr)
        return 0;
    uint32_t key_length = byte_length + kKeyTail;
    uint8_t *key = static_cast<uint8_t *>(malloc(key_length));
    if (key == nullptr)
        return 0;
    uint64_t serial = ZVPlatformTextFontGetSerial(font.handle);
    uint16_t size = uint16_t((font.size & 0x3FFF) | ((font.flags & kZVGfxFontFlagIdealLayout) ? 0x8000 : 0) |
                             (font.fixed_advance != 0 ? 0x4000 : 0));
    uint32_t a = FloatBits(transform.a), d = FloatBits(transform.d);
    memcpy(key, text, byte_length);
    uint8_t *tail = key + byte_length;
    memcpy(tail, &byte_length, 4);
    memcpy(tail + 4, &serial, 8);
    memcpy(tail + 12, &size, 2);
    memcpy(tail + 14, &a, 4);
    memcpy(tail + 18, &d, 4);

    ZVPlatformMutexLock(s_width_lock);
    ZVGfxCache *cache = WidthCacheLocked();
    uint32_t *found = cache != nullptr ? ZVGfxCacheFind(cache, key, key_length) : nullptr;
    uint32_t bits = found != nullptr ? *found : 0;
    ZVPlatformMutexUnlock(s_width_lock);
    if (found != nullptr)
    {
        free(key);
        return FloatFromBits(bits);
    }
    float width;
    if (!Measure(text, byte_length, font, transform, width))
    {
        free(key);
        return 0;
    }
    ZVPlatformMutexLock(s_width_lock);
    if (cache != nullptr)
        ZVGfxCacheInsert(cache, key, key_length, FloatBits(width));
    else
        free(key);
    ZVPlatformMutexUnlock(s_width_lock);
    return width;
}

// ---- Drawing ------------------------------------------------------------------------------------

namespace
{
struct OutlineBuild
{
    ZVGfxPath *path;
    double scale;
};

void AddOutline(void *context, ZVPlatformTextPathVerb verb, const double *p)
{
    OutlineBuild *build = static_cast<OutlineBuild *>(context);
    float s = float(build->scale);
    switch (verb)
    {
    case 0:
        ZVGfxPathMoveTo(build->path, float(p[0]) * s, float(p[1]) * s);
        break;
    case 1:
        ZVGfxPathLineTo(build->path, float(p[0]) * s, float(p[1]) * s);
        break;
    case 2:
        ZVGfxPathCubicTo(build->path, float(p[0]) * s, float(p[1]) * s, float(p[2]) * s, float(p[3]) * s,
                         float(p[4]) * s, float(p[5]) * s);
        break;
    default:
        ZVGfxPathCloseSubpath(build->path);
        break;
    }
}

// The glyph outlines at the font's size, from the font at a 256-pixel em; none when the font
// cannot be had.
bool MakeOutline(const uint16_t *text, uint32_t count, const ZVGfxFont &font, ZVGfxPath *&r_path)
{
    ZVPlatformTextFont *em;
    if (font.size == 0 || !ZVPlatformTextFontCopyWithSize(font.handle, 256, em))
        return false;
    ZVGfxPath *path;
    bool made = ZVGfxPathCreate(path);
    if (made)
    {
        OutlineBuild build = {path, font.size / 256.0};
        double advance = font.fixed_advance != 0 ? font.fixed_advance * 256.0 / font.size : 0;
        made = ZVPlatformTextOutline(em, text, count, advance, AddOutline, &build) &&
               ZVGfxPathCopyAndRelease(path, r_path);
        if (!made)
            ZVGfxPathRelease(path);
    }
    ZVPlatformTextFontRelease(em);
    return made;
}

void DrawOutlines(ZVGfxContext *context, const uint16_t *text, uint32_t count, float x, float y,
                  const ZVGfxFont &font)
{
    ZVGfxPath *outline;
    if (!MakeOutline(text, count, font, outline))
        return;
    ZVGfxContextSave(context);
    ZVGfxContextTranslateCTM(context, x, y);
    ZVGfxContextBeginPath(context);
    ZVGfxContextAddPath(context, outline);
    ZVGfxContextSetShouldAntialias(context, true);
    ZVGfxContextFill(context);
    ZVGfxContextRestore(context);
    ZVGfxPathRelease(outline);
}

// Renders the text onto the device's pixels: the platform draws its coverage into an 8-bit mask
// that covers the text's box where it is visible, placed so that the baseline origin keeps its
// fractional device position; the mask is filled with the fill colour and blend mode.
bool DrawRendered(ZVGfxContext *context, const uint16_t *text, uint32_t byte_length, float x, float y,
                  const ZVGfxFont &font, bool right_to_left)
{
    uint32_t count = byte_length / 2;
    double ascent, descent, left, right;
    if (!ZVPlatformTextFontGetMetrics(font.handle, ascent, descent) ||
        !ZVPlatformTextGetOverhangs(font.handle, text, count, left, right))
        return false;
    ZVGfxCanvas &canvas = context->layer->canvas;
    ZVGfxAffineTransform device = ZVGfxContextGetDeviceTransform(context);
    float width = ZVGfxContextMeasurePlatformText(text, byte_length, font, device);
    ZVGfxRectangle box = {float(-left - 1), float(-ascent - 1), float(width + left + right + 2),
                          float(ascent + descent + 2)};
    ZVGfxPoint origin = ZVGfxTransformMapPoint({x, y}, device);
    double base_x = floor(origin.x), base_y = floor(origin.y);
    float fx = float(origin.x - base_x), fy = float(origin.y - base_y);
    ZVGfxAffineTransform placed = {device.a, device.b, device.c, device.d, fx, fy};
    ZVGfxIntegerRectangle q = ZVGfxRectangleGetIntegerBounds(ZVGfxRectangleApplyTransform(box, placed));
    ZVGfxIntegerRectangle visible = ZVGfxIntegerRectangleIntersect(
        ZVGfxCanvasGetDeviceClipBounds(canvas), {0, 0, int32_t(canvas.bitmap.width), int32_t(canvas.bitmap.height)});
    visible.x = ZVGfxTruncateToInt32(visible.x - base_x);
    visible.y = ZVGfxTruncateToInt32(visible.y - base_y);
    ZVGfxIntegerRectangle u = ZVGfxIntegerRectangleIntersect(q, visible);
    if (u.width <= 0 || u.height <= 0)
        return true;

    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_A8, u.width, u.height);
    cairo_t *cairo = cairo_create(surface);
    if (cairo_status(cairo) != CAIRO_STATUS_SUCCESS)
    {
        cairo_destroy(cairo);
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_matrix_t matrix = {device.a, device.b, device.c, device.d, fx - u.x, fy - u.y};
    bool ok = ZVGfxTransformIsInvertible(device);
    if (ok)
    {
        cairo_set_matrix(cairo, &matrix);
        cairo_set_source_rgba(cairo, 0, 0, 0, 1);
        ok = ZVPlatformTextRender(font.handle, text, count, right_to_left, cairo);
    }
    cairo_surface_flush(surface);
    if (ok)
    {
        ZVGfxMask mask = {cairo_image_surface_get_data(surface),
                          int32_t(base_x + u.x),
                          int32_t(base_y + u.y),
                          int32_t(base_x + u.x + u.width),
                          int32_t(base_y + u.y + u.height),
                          uint32_t(cairo_image_surface_get_stride(surface)),
                          kZVGfxMaskFormat8Bit,
                          false};
        ZVGfxContextState *state = context->state;
        ok = ZVGfxCanvasFillDeviceMask(canvas, mask, 0, 0, state->fill_color, state->blend_mode, state->antialias);
    }
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
    return ok;
}
} // namespace

void ZVGfxContextDrawPlatformText(ZVGfxContext *context, const uint16_t *text, uint32_t byte_length, float x, float y,
                                  const ZVGfxFont &font, bool right_to_left)
{
    if (context == nullptr || !context->valid || text == nullptr || byte_length < 2 || font.handle == nullptr)
        return;
    if (font.flags & kZVGfxFontFlagIdealLayout)
        DrawOutlines(context, text, byte_length / 2, x, y, font);
    else if (!DrawRendered(context, text, byte_length, x, y, font, right_to_left))
        context->valid = false;
}
