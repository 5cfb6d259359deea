// Layers of the drawing context: a begin redirects drawing onto a surface of its own and the
// matching end composites it onto the surface below with the opacity and blend mode of the
// state current at the begin. A begin that needs no surface only counts itself on the current
// layer, so begins and ends always pair.
//
// A layer may carry bitmap effects. At its end the layer's alpha becomes a mask that is blurred,
// spread and offset into each effect's mask, and the effects are drawn in their order around and
// over the layer's pixels: drop shadow and outer glow below, inner shadow, inner glow and colour
// overlay above. Such a layer's surface covers only the part of the object whose pixels can show
// inside the clip, directly or through an effect.
//
// Sizes are mapped to device pixels by the length of each device axis's row of the matrix, so a
// flipped or rotated layer blurs by absolute sizes; offsets are mapped as vectors and keep their
// direction.
#include "graphics/gfx/gfx_internal.h"

#include "foundation/memory.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// Integer device rectangles by their edges; unions and intersections go edge by edge.
struct Edges
{
    int32_t left, top, right, bottom;
};

Edges Intersect(const Edges &a, const Edges &b)
{
    return {a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
            a.bottom < b.bottom ? a.bottom : b.bottom};
}

Edges Union(const Edges &a, const Edges &b)
{
    return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top, a.right > b.right ? a.right : b.right,
            a.bottom > b.bottom ? a.bottom : b.bottom};
}

Edges Shift(const Edges &e, int32_t dx, int32_t dy) { return {e.left + dx, e.top + dy, e.right + dx, e.bottom + dy}; }

Edges Grow(const Edges &e, int32_t gx, int32_t gy) { return {e.left - gx, e.top - gy, e.right + gx, e.bottom + gy}; }

bool IsEmpty(const Edges &e) { return e.left >= e.right || e.top >= e.bottom; }

int32_t Floor(float v) { return ZVGfxTruncateToInt32(floor(double(v))); }
int32_t Ceil(float v) { return ZVGfxTruncateToInt32(ceil(double(v))); }

// A rectangle's bounds rounded outward, whatever the sign of its width and height.
Edges OutwardEdges(const ZVGfxRectangle &r)
{
    float x1 = r.x, x2 = r.x + r.width, y1 = r.y, y2 = r.y + r.height;
    return {Floor(fminf(x1, x2)), Floor(fminf(y1, y2)), Ceil(fmaxf(x1, x2)), Ceil(fmaxf(y1, y2))};
}

// The device radii of an effect size: its extent along each device axis.
ZVGfxPoint EffectSize(float size, const ZVGfxAffineTransform &m)
{
    float s = fabsf(size);
    return {s * sqrtf(m.a * m.a + m.c * m.c), s * sqrtf(m.b * m.b + m.d * m.d)};
}

ZVGfxPoint EffectOffset(float dx, float dy, const ZVGfxAffineTransform &m)
{
    return ZVGfxTransformMapVector({dx, dy}, m);
}

// The part of the object's device bounds S that an effect of the size and offset can reach
// within the clip C.
Edges ShadowReach(const Edges &s, const Edges &c, float size, float dx, float dy, const ZVGfxAffineTransform &m,
                  bool inner)
{
    ZVGfxPoint sv = EffectSize(size, m), d = EffectOffset(dx, dy, m);
    Edges a, b;
    if (inner)
    {
        a = Shift(Intersect(s, c), -Ceil(d.x), -Ceil(d.y));
        b = Shift(Intersect(s, c), -Floor(d.x), -Floor(d.y));
    }
    else
    {
        a = Shift(Intersect(Shift(s, Ceil(d.x), Ceil(d.y)), c), -Ceil(d.x), -Ceil(d.y));
        b = Shift(Intersect(Shift(s, Floor(d.x), Floor(d.y)), c), -Floor(d.x), -Floor(d.y));
    }
    return Intersect(s, Grow(Union(a, b), Ceil(sv.x), Ceil(sv.y)));
}

Edges GlowReach(const Edges &s, const Edges &c, float size, const ZVGfxAffineTransform &m)
{
    ZVGfxPoint sv = EffectSize(size, m);
    return Intersect(s, Grow(Intersect(s, c), Ceil(sv.x), Ceil(sv.y)));
}

Edges ClipEdges(ZVGfxCanvas &canvas)
{
    ZVGfxIntegerRectangle c = ZVGfxCanvasGetDeviceClipBounds(canvas);
    return {c.x, c.y, c.x + c.width, c.y + c.height};
}

// Makes the layer's surface and record and pushes the plain drawing state for it.
void LayerPush(ZVGfxContext *context, const Edges &bounds, bool copy_clip, const ZVGfxBitmapEffects *effects)
{
    ZVGfxCanvas &below = context->layer->canvas;
    ZVGfxLayer *layer;
    ZVGfxBitmap bitmap;
    ZVGfxContextState *state;
    if (!ZVMemoryNew(layer))
    {
        context->valid = false;
        return;
    }
    if (!ZVGfxBitmapCreate(uint32_t(bounds.right - bounds.left), uint32_t(bounds.bottom - bounds.top), false, false,
                           bitmap))
    {
        ZVMemoryDelete(layer);
        context->valid = false;
        return;
    }
    bool made = ZVGfxCanvasInit(layer->canvas, bitmap);
    ZVGfxBitmapDestroy(bitmap);
    if (!made || !ZVGfxContextStateCopy(context->state, state))
    {
        if (made)
            ZVGfxCanvasFinalize(layer->canvas);
        ZVMemoryDelete(layer);
        context->valid = false;
        return;
    }
    if (copy_clip)
        ZVGfxCanvasCopyClip(layer->canvas, below, -bounds.left, -bounds.top);
    ZVGfxCanvasSetMatrix(layer->canvas, ZVGfxTransformConcat(ZVGfxTransformMakeTranslation(-bounds.left, -bounds.top),
                                                             below.level.matrix));
    if (!ZVGfxCanvasSave(layer->canvas))
    {
        ZVGfxContextStateDestroy(state);
        ZVGfxCanvasFinalize(layer->canvas);
        ZVMemoryDelete(layer);
        context->valid = false;
        return;
    }
    context->state->layer_start = true;
    state->previous = context->state;
    state->opacity = 1;
    state->blend_mode = kZVGfxBlendModeSourceOver;
    context->state = state;
    layer->origin_x = bounds.left;
    layer->origin_y = bounds.top;
    if (effects != nullptr)
    {
        layer->flags = kZVGfxLayerFlagHasEffects;
        layer->effects = *effects;
    }
    layer->enclosing = context->layer;
    context->layer = layer;
}

// ---- Effects ------------------------------------------------------------------------------------

struct Mask
{
    uint8_t *pixels;
    Edges bounds;
    uint32_t Width() const { return uint32_t(bounds.right - bounds.left); }
    uint32_t Height() const { return uint32_t(bounds.bottom - bounds.top); }
    uint8_t At(int32_t x, int32_t y) const
    {
        return pixels[size_t(y - bounds.top) * Width() + uint32_t(x - bounds.left)];
    }
};

ZVGfxMask AsGfxMask(const Mask &mask)
{
    ZVGfxMask m = {};
    m.pixels = mask.pixels;
    m.left = mask.bounds.left, m.top = mask.bounds.top, m.right = mask.bounds.right, m.bottom = mask.bounds.bottom;
    m.row_bytes = mask.Width();
    m.format = kZVGfxMaskFormat8Bit;
    return m;
}

// Multiplying by an alpha A is multiplying by A + 1 and dropping 8 bits.
inline uint32_t Scale(uint32_t value, uint32_t alpha) { return (value * (alpha + 1)) >> 8; }

// How a blurred mask B is combined with the layer's own mask M into what an effect draws.
typedef int32_t EffectMaskMode;
enum : EffectMaskMode
{
    kEffectMaskOutside = 0,
    kEffectMaskInside = 1,
    kEffectMaskInsideInverted = 2,
    kEffectMaskOutsideKnockedOut = 3,
};

bool CombineMasks(const Mask &b, const Mask &m, EffectMaskMode mode, uint32_t alpha, Mask &r_result)
{
    Edges overlap = Intersect(b.bounds, m.bounds);
    bool overlaps = !IsEmpty(overlap);
    Mask result = {nullptr, mode == kEffectMaskInside ? overlap : mode == kEffectMaskInsideInverted ? m.bounds : b.bounds};
    if (IsEmpty(result.bounds))
    {
        r_result = result;
        return true;
    }
    if (!ZVMemoryAllocate(size_t(result.Width()) * result.Height(), result.pixels))
        return false;
    for (int32_t y = result.bounds.top; y < result.bounds.bottom; y++)
        for (int32_t x = result.bounds.left; x < result.bounds.right; x++)
        {
            bool in_b = x >= b.bounds.left && x < b.bounds.right && y >= b.bounds.top && y < b.bounds.bottom;
            bool in_m = overlaps && x >= m.bounds.left && x < m.bounds.right && y >= m.bounds.top && y < m.bounds.bottom;
            uint32_t value;
            switch (mode)
            {
            case kEffectMaskInside:
                value = Scale((b.At(x, y) * (m.At(x, y) + 1u)) >> 8, alpha);
                break;
            case kEffectMaskInsideInverted:
                value = in_b ? Scale((m.At(x, y) * (256u - b.At(x, y))) >> 8, alpha) : Scale(m.At(x, y), alpha);
                break;
            case kEffectMaskOutsideKnockedOut:
                value = in_m ? Scale((b.At(x, y) * (256u - m.At(x, y))) >> 8, alpha) : Scale(b.At(x, y), alpha);
                break;
            default:
                value = Scale(b.At(x, y), alpha);
                break;
            }
            result.pixels[size_t(y - result.bounds.top) * result.Width() + uint32_t(x - result.bounds.left)] =
                uint8_t(value > 255 ? 255 : value);
        }
    r_result = result;
    return true;
}

// One effect: the layer's mask blurred and spread by the size, moved by the offset, combined with
// the layer's mask by the mode and filled with the colour made opaque. A failed blur draws
// nothing for this effect.
void ZVGfxContextDrawEffectMask(ZVGfxCanvas &canvas, const Mask &m, float size, float dx, float dy, float spread,
                                EffectMaskMode mode, uint32_t color, ZVGfxBlendMode blend_mode)
{
    ZVGfxPoint s = EffectSize(size, canvas.level.matrix), d = EffectOffset(dx, dy, canvas.level.matrix);
    ZVGfxMask blurred;
    if (!ZVGfxMaskBlur(AsGfxMask(m), s.x, s.y, spread, spread, blurred))
        return;
    int32_t ox = ZVGfxTruncateToInt32(d.x), oy = ZVGfxTruncateToInt32(d.y);
    Mask b = {static_cast<uint8_t *>(blurred.pixels),
              Shift({blurred.left, blurred.top, blurred.right, blurred.bottom}, ox, oy)};
    if (b.pixels != nullptr)
    {
        if (mode == kEffectMaskOutsideKnockedOut && IsEmpty(Intersect(b.bounds, m.bounds)))
            mode = kEffectMaskOutside;
        Mask result;
        if (CombineMasks(b, m, mode, color >> 24, result) && result.pixels != nullptr)
        {
            ZVGfxCanvasFillDeviceMask(canvas, AsGfxMask(result), 0, 0, color | 0xFF000000u, blend_mode, true);
            ZVMemoryDeallocate(result.pixels);
        }
    }
    free(blurred.pixels);
}

void ZVGfxContextApplyLayerEffects(ZVGfxCanvas &canvas, ZVGfxLayer *layer)
{
    const ZVGfxBitmap &bitmap = layer->canvas.bitmap;
    cairo_surface_flush(bitmap.surface);
    Mask m = {nullptr, {layer->origin_x, layer->origin_y, layer->origin_x + int32_t(bitmap.width),
                        layer->origin_y + int32_t(bitmap.height)}};
    if (!ZVMemoryAllocate(size_t(bitmap.width) * bitmap.height, m.pixels))
    {
        ZVGfxCanvasDrawSprite(canvas, bitmap, layer->origin_x, layer->origin_y, 255, kZVGfxBlendModeSourceOver);
        return;
    }
    for (uint32_t y = 0; y < bitmap.height; y++)
    {
        const uint8_t *row = bitmap.pixels + size_t(y) * bitmap.stride;
        for (uint32_t x = 0; x < bitmap.width; x++)
        {
            uint32_t pixel;
            memcpy(&pixel, row + 4 * x, 4);
            m.pixels[size_t(y) * bitmap.width + x] = uint8_t(pixel >> 24);
        }
    }
    const ZVGfxBitmapEffects &e = layer->effects;
    if (e.flags & kZVGfxBitmapEffectDropShadow)
        ZVGfxContextDrawEffectMask(canvas, m, e.drop_shadow.size, e.drop_shadow.x_offset, e.drop_shadow.y_offset,
                                   e.drop_shadow.spread,
                                   (e.drop_shadow.knockout & 1) ? kEffectMaskOutsideKnockedOut : kEffectMaskOutside,
                                   e.drop_shadow.color, e.drop_shadow.blend_mode);
    if (e.flags & kZVGfxBitmapEffectOuterGlow)
        ZVGfxContextDrawEffectMask(canvas, m, e.outer_glow.size, 0, 0, e.outer_glow.spread, kEffectMaskOutside,
                                   e.outer_glow.color, e.outer_glow.blend_mode);
    ZVGfxCanvasDrawSprite(canvas, bitmap, layer->origin_x, layer->origin_y, 255, kZVGfxBlendModeSourceOver);
    if (e.flags & kZVGfxBitmapEffectInnerShadow)
        ZVGfxContextDrawEffectMask(canvas, m, e.inner_shadow.size, e.inner_shadow.x_offset, e.inner_shadow.y_offset,
                                   e.inner_shadow.spread, kEffectMaskInsideInverted, e.inner_shadow.color,
                                   e.inner_shadow.blend_mode);
    if (e.flags & kZVGfxBitmapEffectInnerGlow)
        ZVGfxContextDrawEffectMask(canvas, m, e.inner_glow.size, 0, 0, e.inner_glow.spread,
                                   (e.inner_glow.source & 1) ? kEffectMaskInsideInverted : kEffectMaskInside,
                                   e.inner_glow.color, e.inner_glow.blend_mode);
    if (e.flags & kZVGfxBitmapEffectColorOverlay)
    {
        uint32_t alpha = e.color_overlay.color >> 24;
        for (size_t i = 0; i < size_t(bitmap.width) * bitmap.height; i++)
            m.pixels[i] = uint8_t(Scale(m.pixels[i], alpha));
        ZVGfxCanvasFillDeviceMask(canvas, AsGfxMask(m), 0, 0, e.color_overlay.color | 0xFF000000u,
                                  e.color_overlay.blend_mode, true);
    }
    ZVMemoryDeallocate(m.pixels);
}

bool Usable(ZVGfxContext *context) { return context != nullptr && context->valid; }
} // namespace

void ZVGfxContextBeginLayer(ZVGfxContext *context, bool always)
{
    if (!Usable(context))
        return;
    ZVGfxContextState *state = context->state;
    ZVGfxCanvas &canvas = context->layer->canvas;
    Edges clip = ClipEdges(canvas);
    bool needed = always || state->blend_mode != kZVGfxBlendModeSourceOver || state->opacity != 1.0f;
    if (!needed || IsEmpty(clip))
    {
        context->layer->nesting++;
        return;
    }
    LayerPush(context, clip, true, nullptr);
}

void ZVGfxContextBeginLayerWithEffects(ZVGfxContext *context, const ZVGfxRectangle &bounds,
                                       const ZVGfxBitmapEffects &effects)
{
    if (!Usable(context))
        return;
    ZVGfxCanvas &canvas = context->layer->canvas;
    const ZVGfxAffineTransform &m = canvas.level.matrix;
    Edges c = ClipEdges(canvas);
    Edges s = OutwardEdges(ZVGfxRectangleApplyTransform(bounds, m));
    // Beyond a 16-bit device range an object cannot be given a surface.
    const int32_t kFar = 1 << 15;
    s = Intersect(s, {-kFar, -kFar, kFar, kFar});
    Edges l = Intersect(c, s);
    if (effects.flags & kZVGfxBitmapEffectDropShadow)
        l = Union(l, ShadowReach(s, c, effects.drop_shadow.size, effects.drop_shadow.x_offset,
                                 effects.drop_shadow.y_offset, m, false));
    if (effects.flags & kZVGfxBitmapEffectInnerShadow)
        l = Union(l, ShadowReach(s, c, effects.inner_shadow.size, effects.inner_shadow.x_offset,
                                 effects.inner_shadow.y_offset, m, true));
    if (effects.flags & kZVGfxBitmapEffectOuterGlow)
        l = Union(l, GlowReach(s, c, effects.outer_glow.size, m));
    if (effects.flags & kZVGfxBitmapEffectInnerGlow)
        l = Union(l, GlowReach(s, c, effects.inner_glow.size, m));
    l = Intersect(l, s);
    if (IsEmpty(l))
    {
        context->layer->nesting++;
        return;
    }
    LayerPush(context, l, false, &effects);
}

void ZVGfxContextEndLayer(ZVGfxContext *context)
{
    if (!Usable(context))
        return;
    ZVGfxLayer *layer = context->layer;
    if (layer->nesting > 0)
    {
        layer->nesting--;
        return;
    }
    if (layer->enclosing == nullptr)
        return;
    while (!context->state->layer_start && context->state->previous != nullptr)
    {
        ZVGfxContextState *previous = context->state->previous;
        ZVGfxContextStateDestroy(context->state);
        context->state = previous;
    }
    ZVGfxContextState *state = context->state;
    state->layer_start = false;
    context->layer = layer->enclosing;
    ZVGfxCanvas &canvas = context->layer->canvas;
    uint32_t alpha = uint32_t(state->opacity * 255);
    ZVGfxBlendMode mode = state->blend_mode;
    if (!(layer->flags & kZVGfxLayerFlagHasEffects))
        ZVGfxCanvasDrawSprite(canvas, layer->canvas.bitmap, layer->origin_x, layer->origin_y, alpha, mode);
    else
    {
        bool group = state->opacity != 1.0f || mode != kZVGfxBlendModeSourceOver;
        if (group)
            ZVGfxCanvasBeginGroup(canvas);
        ZVGfxContextApplyLayerEffects(canvas, layer);
        if (group)
            ZVGfxCanvasEndGroup(canvas, alpha, mode);
    }
    ZVGfxCanvasFinalize(layer->canvas);
    ZVMemoryDelete(layer);
}
