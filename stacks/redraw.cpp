// Redraw. The screen lock's count and dirty flag decide whether the screen is updated at the next
// update point (graphics/screen_lock.h). A change marks a card rectangle of its stack: the
// rectangle, in device pixels, joins the stack's update region, and the layer that drew it has
// its tiles invalidated. At the update every marked stack renders its current card into its tile
// cache, top layer first (the controls from the topmost, the card's background, the stack's
// black backstop), and the window composites the update region from the tiles. A stack whose cache fails is drawn directly, and its cache is flushed
// before the next frame.
#include "stacks/redraw.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "display/display_gtk.h"
#include "display/theme.h"
#include "system/settings.h"
#include "graphics/gfx/gfx.h"
#include "graphics/screen_context.h"
#include "graphics/tile_cache.h"
#include "objects/dispatcher.h"
#include "objects/object_appearance.h"
#include "objects/object_handle.h"
#include "objects/property_redraw.h"
#include "platform/window.h"
#include "script/handler_call.h"
#include "script/object_services.h"
#include "stacks/card.h"
#include "stacks/card_change.h"
#include "stacks/card_focus.h"
#include "stacks/control.h"
#include "stacks/control_effects.h"
#include "stacks/control_layer.h"
#include "stacks/group.h"
#include "stacks/menu_stack.h"
#include "stacks/object_hosts.h"
#include "stacks/open_stacks.h"
#include "stacks/redraw_screen.h"
#include "stacks/stack.h"
#include "stacks/stack_services.h"
#include "stacks/stack_view.h"
#include "stacks/stack_window.h"

ZVWired<ZVRedrawControls> ZVTheRedrawControls("the redraw's controls");
ZVWired<ZVStackRedrawMarks> ZVTheStackRedrawMarks("the stack redraw marks");

namespace
{
// ---- Per stack -------------------------------------------------------------------------------------

constexpr uint32_t kTileSize = 32;
constexpr uint32_t kCompositorCacheLimit = 4194304;
constexpr uint32_t kAcceleratedCacheLimit = 33554432;
constexpr uint32_t kInkSourceCopy = 3;
constexpr uint32_t kInkBlendSourceOver = 29;

struct SpriteGeometry
{
    int32_t kind;
    int16_t x, y;
};

struct StackRedraw
{
    ZVTileCache *cache = nullptr; // the view's, borrowed
    ZVGfxRegion *update = nullptr; // device pixels
    bool needs_update = false;
    uint32_t backstop_id = 0;
    ZVCard *card = nullptr; // the card the ids below belong to
    uint32_t background_id = 0;
    uint32_t marquee_id = 0;
    // Layer ids of controls that keep none of their own.
    std::unordered_map<ZVObject *, uint32_t> layer_ids;
    // Each sprite's kind and where its content started against the control at the last frame.
    std::unordered_map<ZVObject *, SpriteGeometry> sprites;
};

std::unordered_map<ZVStack *, StackRedraw *> s_stacks;

ZVPlatformWindow *PlatformWindowOf(ZVStack *stack)
{
    return stack != nullptr && stack->window != nullptr ? ZVDisplayPlatformWindow(stack->window) : nullptr;
}

StackRedraw *StateOf(ZVStack *stack, bool make)
{
    auto found = s_stacks.find(stack);
    if (found != s_stacks.end())
        return found->second;
    if (!make || PlatformWindowOf(stack) == nullptr)
        return nullptr;
    StackRedraw *state = new StackRedraw;
    if (!ZVGfxRegionCreate(state->update))
    {
        delete state;
        return nullptr;
    }
    s_stacks[stack] = state;
    return state;
}

// The state with the view's tile cache, which scripts may have made or dropped since.
StackRedraw *StateWithCache(ZVStack *stack, bool make)
{
    StackRedraw *state = StateOf(stack, make);
    if (state != nullptr)
    {
        ZVStackViewState *view = ZVStackGetView(stack);
        state->cache = view != nullptr ? view->tilecache : nullptr;
    }
    return state;
}

ZVGfxAffineTransform ToGfx(const ZVAffineTransform &t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }

ZVGfxIntegerRectangle ToDevice(ZVStack *stack, const ZVRectangle &rect)
{
    ZVRectangle mapped = ZVRectangleMapThroughTransform(rect, ZVStackGetDeviceTransform(stack));
    return {mapped.x, mapped.y, mapped.width, mapped.height};
}

// The window's content size in device pixels.
void WindowSize(ZVStack *stack, int32_t &r_width, int32_t &r_height)
{
    ZVPlatformRect rect = {0, 0, 0, 0};
    ZVPlatformWindow *window = PlatformWindowOf(stack);
    // A window not shown yet takes the stack's size when it shows; until then that size counts.
    if (window == nullptr || !ZVPlatformWindowIsVisible(window) || !ZVPlatformWindowGetRect(window, rect) ||
        rect.width <= 0 || rect.height <= 0)
    {
        ZVGfxIntegerRectangle card = ToDevice(stack, {0, 0, stack->rect.width, stack->rect.height});
        rect.width = card.width;
        rect.height = card.height;
    }
    r_width = rect.width;
    r_height = rect.height;
}

// The part of the card the window shows, in card coordinates.
ZVRectangle VisibleCardRect(ZVStack *stack)
{
    int32_t width, height;
    WindowSize(stack, width, height);
    ZVRectangle device = {0, 0, uint16_t(std::min(width, 65535)), uint16_t(std::min(height, 65535))};
    return ZVRectangleMapThroughTransform(device, ZVAffineTransformInvert(ZVStackGetDeviceTransform(stack)));
}

// ---- Controls ------------------------------------------------------------------------------------

bool IsOpenOnStack(ZVObject *control, ZVStack *&r_stack)
{
    if (control == nullptr || control->opened == 0)
        return false;
    r_stack = control->getstack();
    return r_stack != nullptr;
}

// The control and every group it is in are visible (or invisible objects are shown).
bool ChainVisible(ZVObject *control)
{
    if (ZVShowInvisibles)
        return true;
    for (ZVObject *object = control; object != nullptr && object->gettype() >= kZVObjectTypeGroup;
         object = object->owner)
        if ((object->flags & kZVObjectFlagVisible) == 0)
            return false;
    return true;
}

uint32_t *LayerIdOf(StackRedraw *state, ZVObject *control)
{
    uint32_t *id = ZVTheRedrawControls.Get().LayerId(control);
    return id != nullptr ? id : &state->layer_ids[control];
}

bool IsEmptyRect(const ZVRectangle &rect) { return rect.width == 0 || rect.height == 0; }

// The control, when the control classes keep its layer state; any other object is scenery.
ZVControl *LayeredControl(ZVObject *object)
{
    return object != nullptr && ZVTheRedrawControls.Get().LayerId(object) != nullptr ? static_cast<ZVControl *>(object) : nullptr;
}

bool IsScrollingKind(ZVControl *control)
{
    return control != nullptr && control->gettype() == kZVObjectTypeGroup &&
           ZVControlGetLayerKind(control) == kZVLayerKindScrolling;
}

// What a scrolling group's sprite holds: its content where it lies unscrolled, so that a scroll
// moves the sprite's tiles rather than what they show; united with the group when it is opaque.
ZVRectangle ScrollingContentRect(ZVControl *control)
{
    ZVGroup *group = static_cast<ZVGroup *>(control);
    ZVRectangle content = {int16_t(std::clamp(group->minrect.x + group->scrollx, -32768, 32767)),
                           int16_t(std::clamp(group->minrect.y + group->scrolly, -32768, 32767)),
                           group->minrect.width, group->minrect.height};
    if ((group->flags & kZVObjectFlagOpaque) != 0)
        content = IsEmptyRect(content) ? group->rect : ZVRectangleUnion(content, group->rect);
    return content;
}

// The card rectangle a sprite's coordinates start from.
ZVRectangle SpriteRect(ZVControl *control)
{
    return IsScrollingKind(control) ? ScrollingContentRect(control) : ZVTheRedrawControls.Get().EffectiveRect(control);
}

// A card rectangle as sprite pixels relative to the origin (the device transform's scale only).
ZVGfxIntegerRectangle ToSprite(ZVStack *stack, const ZVRectangle &rect, ZVPoint origin)
{
    ZVAffineTransform scale = ZVStackGetDeviceTransform(stack);
    scale.tx = scale.ty = 0;
    ZVRectangle relative = {int16_t(std::clamp(rect.x - origin.x, -32768, 32767)),
                            int16_t(std::clamp(rect.y - origin.y, -32768, 32767)), rect.width, rect.height};
    ZVRectangle mapped = ZVRectangleMapThroughTransform(relative, scale);
    return {mapped.x, mapped.y, mapped.width, mapped.height};
}

void InvalidateWholeSprite(ZVTileCache *cache, uint32_t id)
{
    ZVTileCacheInvalidateSprite(cache, id, {-(1 << 30), -(1 << 30), INT32_MAX, INT32_MAX});
}

StackRedraw *CacheStateOf(ZVObject *control, ZVStack *&r_stack)
{
    if (!IsOpenOnStack(control, r_stack))
        return nullptr;
    StackRedraw *state = StateWithCache(r_stack, false);
    return state != nullptr && state->cache != nullptr ? state : nullptr;
}

// A scrolling control's content rectangle drawn again: its sprite's tiles there, and on the
// card where the control shows it.
void ZVControlLayerRedrawContent(ZVControl *control, const ZVRectangle &rect, bool mark)
{
    ZVStack *stack;
    if (IsEmptyRect(rect) || !IsOpenOnStack(control, stack))
        return;
    StackRedraw *state = CacheStateOf(control, stack);
    if (state != nullptr && control->layerid != 0)
    {
        ZVRectangle content = ScrollingContentRect(control);
        ZVTileCacheInvalidateSprite(state->cache, control->layerid, ToSprite(stack, rect, {content.x, content.y}));
    }
    if (mark)
        ZVStackDirtyRect(stack, ZVRectangleIntersect(rect, ZVTheRedrawControls.Get().EffectiveRect(control)));
}

// The card rectangle of the control drawn again: a scrolling group it is in takes it into its
// content; else the outermost control invalidates its layer's tiles there (its sprite's or its
// scenery's) and the rectangle is marked on the stack.
void ZVControlLayerRedrawOnCard(ZVObject *control, ZVRectangle rect, bool mark)
{
    ZVStack *stack;
    if (!IsOpenOnStack(control, stack) || IsEmptyRect(rect))
        return;
    ZVObject *outer = control;
    for (uint32_t depth = 0; outer->owner != nullptr && outer->owner->gettype() == kZVObjectTypeGroup && depth < 64;
         depth++)
    {
        ZVObject *group = outer->owner;
        ZVControl *layered = LayeredControl(group);
        if (IsScrollingKind(layered))
        {
            ZVControlLayerRedrawContent(layered, rect, mark);
            return;
        }
        rect = ZVRectangleIntersect(rect, group->rect);
        if (layered != nullptr && layered->bitmapeffects != nullptr)
            rect = ZVBitmapEffectsComputeClip(layered->bitmapeffects, rect);
        outer = group;
    }
    if (IsEmptyRect(rect))
        return;
    StackRedraw *state = StateWithCache(stack, false);
    if (state != nullptr && state->cache != nullptr)
    {
        ZVControl *layered = LayeredControl(outer);
        uint32_t id = *LayerIdOf(state, outer);
        if (id != 0 && layered != nullptr && ZVControlHasOwnLayer(layered))
        {
            ZVRectangle origin = SpriteRect(layered);
            ZVTileCacheInvalidateSprite(state->cache, id, ToSprite(stack, rect, {origin.x, origin.y}));
        }
        else if (id != 0)
            ZVTileCacheInvalidateLayer(state->cache, id, ToDevice(stack, rect));
    }
    if (mark)
        ZVStackDirtyRect(stack, rect);
}

bool SameRect(const ZVRectangle &a, const ZVRectangle &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The control's extent changed from the old one (force: its drawing changed too).
void ZVControlLayerExtentChanged(ZVObject *control, const ZVRectangle &old_extent, bool force, bool mark)
{
    ZVStack *stack;
    if (!IsOpenOnStack(control, stack))
        return;
    ZVControl *layered = LayeredControl(control);
    ZVRectangle now = ChainVisible(control) ? ZVTheRedrawControls.Get().EffectiveRect(control) : ZVRectangle{0, 0, 0, 0};
    if (SameRect(now, old_extent))
    {
        if (!force)
            return;
        if (IsScrollingKind(layered))
            ZVControlLayerRedrawContent(layered, ScrollingContentRect(layered), mark);
        else
            ZVControlLayerRedrawOnCard(control, now, mark);
        return;
    }
    StackRedraw *state = StateWithCache(stack, false);
    if (state != nullptr && state->cache != nullptr && control->owner != nullptr &&
        control->owner->gettype() == kZVObjectTypeCard)
    {
        if (mark)
        {
            ZVStackDirtyRect(stack, old_extent);
            ZVStackDirtyRect(stack, now);
        }
        uint32_t id = *LayerIdOf(state, control);
        if (id == 0)
            return;
        if (layered == nullptr || !ZVControlHasOwnLayer(layered))
            ZVTileCacheInvalidateMove(state->cache, id, ToDevice(stack, old_extent), ToDevice(stack, now));
        else if (force)
            InvalidateWholeSprite(state->cache, id);
        return;
    }
    ZVControlLayerRedrawOnCard(control, old_extent, mark);
    ZVControlLayerRedrawOnCard(control, now, mark);
}

// ---- Hooks of the property setters ------------------------------------------------------------

// A move keeps a sprite's tiles; a new size draws them again (a scrolling sprite keeps its
// content whatever the group's size).
// ---- Card rendering ------------------------------------------------------------------------------

struct LayerJob
{
    ZVStack *stack;
    ZVObject *object; // the control, or none for the card's background and the backstop
    bool backstop;
    bool sprite = false;
    ZVRectangle content = {0, 0, 0, 0}; // a sprite's card rectangle, where its coordinates start
    bool marquee = false;               // the card's selection marquee
};

// Whether the card or one of its owners sets a background colour or pattern: an opaque card
// asked as the first level answers white without asking its stack.
bool ChainSetsBackground(ZVObject *card)
{
    uint32_t depth = 0;
    for (ZVObject *o = card; o != nullptr && o != static_cast<ZVObject *>(ZVDispatcher) && depth++ < 64; o = o->owner)
        if (ZVObjectGetColorSlot(o, kZVColorSlotBack) != nullptr || ZVObjectGetPatternSlot(o, kZVColorSlotBack) != nullptr)
            return true;
    return false;
}

ZVRectangle AreaOf(const ZVGfxIntegerRectangle &rect)
{
    return {int16_t(std::clamp(rect.x, -32768, 32767)), int16_t(std::clamp(rect.y, -32768, 32767)),
            uint16_t(std::clamp(rect.width, 0, 65535)), uint16_t(std::clamp(rect.height, 0, 65535))};
}

// Draws part of a control's sprite: the rectangle is in sprite pixels, which start at the
// sprite's card rectangle and are scaled as the device is. The control draws as a layer of its
// own, in plain ink at full opacity (the compositor applies its ink and blend level).
bool ZVControlRenderSprite(void *context, ZVGfxContext *gfx, const ZVGfxIntegerRectangle &rect)
{
    LayerJob *job = static_cast<LayerJob *>(context);
    ZVAffineTransform scale = ZVStackGetDeviceTransform(job->stack);
    scale.tx = scale.ty = 0;
    ZVRectangle relative = ZVRectangleMapThroughTransform(AreaOf(rect), ZVAffineTransformInvert(scale));
    ZVRectangle dirty = {int16_t(std::clamp(relative.x + job->content.x, -32768, 32767)),
                         int16_t(std::clamp(relative.y + job->content.y, -32768, 32767)), relative.width,
                         relative.height};
    dirty = ZVRectangleIntersect(dirty, job->content);
    if (IsEmptyRect(dirty))
        return true;
    ZVGfxContextSave(gfx);
    ZVGfxContextConcatCTM(gfx, ToGfx(scale));
    {
        ZVGraphicsContext drawing(gfx);
        drawing.SetOrigin(job->content.x, job->content.y);
        drawing.ClipToRect(dirty);
        drawing.SetInk(ZVInk(3));
        drawing.SetOpacity(255);
        static_cast<ZVControl *>(job->object)->draw(&drawing, dirty, false, true);
    }
    ZVGfxContextRestore(gfx);
    return true;
}

// The selection marquee's layer, in plain ink over what lies under it.
void ZVCardRenderMarquee(ZVCard *card, ZVDrawingContext *context)
{
    context->SetInk(ZVInk(3));
    context->SetOpacity(255);
    ZVCardDrawMarquee(card, context);
}

// Draws one layer in device pixels: the stack's device transform, a screen drawing context over
// the graphics-layer context, the device rectangle mapped back to the card.
bool RenderLayer(void *context, ZVGfxContext *gfx, const ZVGfxIntegerRectangle &rect)
{
    LayerJob *job = static_cast<LayerJob *>(context);
    if (job->backstop)
    {
        ZVGfxContextSetFillRGBAColor(gfx, 0, 0, 0, 1);
        ZVGfxContextAddRectangle(gfx, {float(rect.x), float(rect.y), float(rect.width), float(rect.height)});
        ZVGfxContextFill(gfx);
        return true;
    }
    if (job->sprite)
        return ZVControlRenderSprite(job, gfx, rect);
    ZVAffineTransform device = ZVStackGetDeviceTransform(job->stack);
    ZVGfxContextSave(gfx);
    ZVGfxContextConcatCTM(gfx, ToGfx(device));
    ZVRectangle area = {int16_t(std::clamp(rect.x, -32768, 32767)), int16_t(std::clamp(rect.y, -32768, 32767)),
                        uint16_t(std::clamp(rect.width, 0, 65535)), uint16_t(std::clamp(rect.height, 0, 65535))};
    ZVRectangle dirty = ZVRectangleMapThroughTransform(area, ZVAffineTransformInvert(device));
    if (job->marquee)
    {
        ZVGraphicsContext marquee(gfx);
        ZVCardRenderMarquee(job->stack->curcard, &marquee);
    }
    else if (job->object == nullptr)
    {
        // The card's background: the theme's menu for a menu stack, else its colour (or its
        // owner's) over the visible card and the border it shows.
        ZVGraphicsContext background(gfx);
        background.SetInk(ZVInk(3));
        background.SetOpacity(255);
        ZVCard *card = job->stack->curcard;
        ZVRectangle visible = VisibleCardRect(job->stack);
        if (ZVCurrentTheme == nullptr || !ZVStackIsMenu(job->stack) ||
            !ZVCurrentTheme->DrawMenuFrame(&background, visible, false))
        {
            ZVObjectSetForeground(card, &background, kZVColorSlotBack, false, !ChainSetsBackground(card));
            background.FillRect(visible, false);
            if ((card->flags & kZVObjectFlagShowBorder) != 0 && card->borderwidth != 0)
            {
                if ((card->flags & kZVObjectFlagThreeD) != 0)
                    ZVObjectDraw3DBorder(card, &background, visible, kZVBevelRaised, card->borderwidth);
                else
                    ZVObjectDrawBorder(card, &background, visible, card->borderwidth);
            }
        }
    }
    else
    {
        ZVGraphicsContext drawing(gfx);
        drawing.SetInk(ZVInk(3));
        drawing.SetOpacity(255);
        ZVTheRedrawControls.Get().Draw(job->object, &drawing, dirty);
    }
    ZVGfxContextRestore(gfx);
    return true;
}

// The card's controls from the topmost down.
template <typename Visit> void ForEachControlTopDown(ZVCard *card, Visit visit)
{
    ZVObjectRef *head = card->objptrs;
    if (head == nullptr)
        return;
    ZVObjectRef *ref = static_cast<ZVObjectRef *>(head->prev);
    while (true)
    {
        if (ref->resolved != nullptr)
            visit(ref->resolved);
        if (ref == head)
            break;
        ref = static_cast<ZVObjectRef *>(ref->prev);
    }
}

// Renders the card's layers into the tile cache (the frame is begun and ended by the caller).
void RenderCardLayers(ZVStack *stack, StackRedraw *state, std::vector<LayerJob> &x_jobs)
{
    ZVCard *card = stack->curcard;
    ZVTileCache *cache = state->cache;
    ZVRectangle visible = VisibleCardRect(stack);
    ZVGfxIntegerRectangle visible_device = ToDevice(stack, visible);
    // Ids of another card's frame, or of a flushed cache, mean nothing now.
    bool reset = state->card != card || ZVTileCacheWasFlushed(cache);
    if (reset)
    {
        state->card = card;
        state->background_id = 0;
        state->marquee_id = 0;
        state->layer_ids.clear();
        state->sprites.clear();
    }
    std::vector<ZVObject *> controls;
    ForEachControlTopDown(card, [&](ZVObject *control) { controls.push_back(control); });
    x_jobs.reserve(controls.size() + 3);
    // The selection marquee the pointer tool drags lies over everything else.
    const ZVRectangle &marquee = ZVCardGetMarqueeRect();
    if ((card->state & kZVCardStateRubberBand) != 0 && !IsEmptyRect(marquee))
    {
        x_jobs.push_back({stack, nullptr, false});
        x_jobs.back().marquee = true;
        ZVTileCacheLayer layer = {state->marquee_id, ToDevice(stack, marquee), false, visible_device, 255,
                                  kInkBlendSourceOver,       RenderLayer,      &x_jobs.back()};
        ZVTileCacheRenderScenery(cache, layer);
        state->marquee_id = layer.id;
    }
    else
        state->marquee_id = 0;
    for (ZVObject *control : controls)
    {
        x_jobs.push_back({stack, control, false});
        LayerJob &job = x_jobs.back();
        ZVControl *layered = LayeredControl(control);
        bool had_own = false, own = false, opaque = false;
        if (layered != nullptr)
        {
            if (reset)
                ZVControlResetLayerState(layered);
            had_own = ZVControlHasOwnLayer(layered);
            ZVControlComputeLayerKind(layered, true);
            own = ZVControlHasOwnLayer(layered);
            // Only a layer in plain ink hides what lies under it.
            opaque = ZVControlIsOpaqueRect(layered) &&
                     (control->ink == kInkSourceCopy || control->ink == kInkBlendSourceOver);
        }
        ZVRectangle effective = ZVTheRedrawControls.Get().EffectiveRect(control);
        ZVRectangle region = effective, clip = effective;
        if (own)
            region = job.content = SpriteRect(layered);
        if (!ChainVisible(control))
            region = clip = {0, 0, 0, 0};
        clip = ZVRectangleIntersect(clip, visible);
        if (!own)
            region = ZVRectangleIntersect(region, clip);
        uint32_t *id = LayerIdOf(state, control);
        ZVTileCacheLayer layer = {*id,
                                  IsEmptyRect(region) ? ZVGfxIntegerRectangle{0, 0, 0, 0} : ToDevice(stack, region),
                                  opaque,
                                  IsEmptyRect(clip) ? ZVGfxIntegerRectangle{0, 0, 0, 0} : ToDevice(stack, clip),
                                  uint32_t(std::min<uint32_t>(control->blendlevel, 100) * 255 / 100),
                                  control->ink,
                                  own ? ZVControlRenderSprite : RenderLayer,
                                  &job};
        if (own)
        {
            job.sprite = true;
            if (!had_own && layer.id != 0)
            {
                ZVTileCacheInvalidateLayer(cache, layer.id, layer.region);
                layer.id = 0;
            }
            // A sprite whose kind changed, or whose content moved against the control (a scrolling
            // group's children, a shadow reaching further), shows nothing it kept.
            SpriteGeometry geometry = {ZVControlGetLayerKind(layered), int16_t(job.content.x - control->rect.x),
                                       int16_t(job.content.y - control->rect.y)};
            auto kept = state->sprites.find(control);
            if (layer.id != 0 && kept != state->sprites.end() &&
                (kept->second.kind != geometry.kind || kept->second.x != geometry.x || kept->second.y != geometry.y))
                InvalidateWholeSprite(cache, layer.id);
            state->sprites[control] = geometry;
            ZVTileCacheRenderSprite(cache, layer);
        }
        else
        {
            if (had_own && layer.id != 0)
            {
                ZVTileCacheRemoveSprite(cache, layer.id);
                layer.id = 0;
            }
            ZVTileCacheRenderScenery(cache, layer);
        }
        *id = layer.id;
    }
    x_jobs.push_back({stack, nullptr, false});
    ZVTileCacheLayer background = {state->background_id, visible_device, true, visible_device, 255,
                                   kInkBlendSourceOver, RenderLayer,          &x_jobs.back()};
    ZVTileCacheRenderScenery(cache, background);
    state->background_id = background.id;
    x_jobs.push_back({stack, nullptr, true});
    ZVTileCacheLayer backstop = {state->backstop_id, {0, 0, 8192, 8192}, true, {0, 0, 8192, 8192}, 255,
                                 kInkBlendSourceOver, RenderLayer,       &x_jobs.back()};
    ZVTileCacheRenderScenery(cache, backstop);
    state->backstop_id = backstop.id;
}

// ---- The window surface --------------------------------------------------------------------------

class PlatformSurface : public ZVWindowSurface
{
public:
    explicit PlatformSurface(ZVPlatformWindow *window) : m_window(window) {}
    bool LockPixels(const ZVGfxIntegerRectangle &area, ZVGfxRaster &r_raster, ZVGfxIntegerRectangle &r_locked) override
    {
        void *pixels;
        int32_t stride;
        ZVPlatformRect locked;
        if (!ZVPlatformWindowLockPixels(m_window, {area.x, area.y, area.width, area.height}, pixels, stride, locked))
            return false;
        r_raster = {kZVGfxRasterFormatPremultipliedARGB, uint32_t(locked.width), uint32_t(locked.height),
                    uint32_t(stride), pixels};
        r_locked = {locked.x, locked.y, locked.width, locked.height};
        return true;
    }
    void UnlockPixels(const ZVGfxIntegerRectangle &locked, const ZVGfxRaster &) override
    {
        ZVPlatformWindowUnlockPixels(m_window, {locked.x, locked.y, locked.width, locked.height});
    }

private:
    ZVPlatformWindow *m_window;
};

// Draws the card straight onto the window over the region (when the tile cache cannot).
void RenderWindowDirect(ZVStack *stack, ZVGfxRegion *region)
{
    PlatformSurface surface(PlatformWindowOf(stack));
    ZVGfxRaster raster;
    ZVGfxIntegerRectangle locked;
    if (!surface.LockPixels(ZVGfxRegionGetBounds(region), raster, locked))
        return;
    ZVGfxContext *gfx;
    if (ZVGfxContextCreateWithPixels(raster.width, raster.height, raster.stride, raster.pixels, true, gfx))
    {
        ZVGfxContextTranslateCTM(gfx, float(-locked.x), float(-locked.y));
        ZVGfxContextClipToRegion(gfx, region);
        ZVGraphicsContext drawing(gfx);
        ZVCardRenderDirect(stack, &drawing,
                           {int16_t(locked.x), int16_t(locked.y), uint16_t(locked.width), uint16_t(locked.height)});
        ZVGfxContextRelease(gfx);
    }
    surface.UnlockPixels(locked, raster);
}

bool RunQueuedEffects()
{
    ZVCardChangeEffects &effects = ZVTheCardChangeEffects.Get();
    if (!effects.Queued())
        return false;
    if (ZVDefaultStack != nullptr)
        return effects.Run(ZVDefaultStack);
    // With no stack to play them on the effects are dropped, not kept for a later change.
    effects.Clear();
    return false;
}
} // namespace

// ---- Lock and update ----------------------------------------------------------------------------

void ZVRedrawUpdateScreen()
{
    if (!ZVRedrawIsUpdateDue())
        return;
    std::vector<ZVStack *> stacks = ZVOpenStacks.entries;
    for (ZVStack *stack : stacks)
    {
        if ((stack->state & kZVStackStateNeedsGeometry) != 0)
            ZVStackApplyWindowGeometry(stack);
        ZVStackPrepareRedraw(stack);
        ZVStackUpdateWindow(stack);
    }
    ZVRedrawClearDirty();
}

void ZVRedrawSaveLockScreen(uint32_t &r_record) { r_record = uint32_t(uint16_t(ZVRedrawGetLockCount())); }
void ZVRedrawRestoreLockScreen(uint32_t record) { ZVRedrawSetLockCount(int16_t(uint16_t(record))); }
void ZVRedrawResetLockScreen() { ZVRedrawSetLockCount(0); }

void ZVRedrawScreen::UpdateScreen() { ZVRedrawUpdateScreen(); }
void ZVRedrawScreen::SaveLockScreen(uint32_t &r_record) { ZVRedrawSaveLockScreen(r_record); }
void ZVRedrawScreen::RestoreLockScreen(uint32_t record) { ZVRedrawRestoreLockScreen(record); }
void ZVRedrawScreen::ResetLockScreen() { ZVRedrawResetLockScreen(); }

void ZVRedrawUnlockScreenWithEffect()
{
    if (!ZVRedrawIsScreenLocked())
        return;
    ZVRedrawUnlockScreen();
    if (!ZVRedrawIsScreenLocked())
        RunQueuedEffects();
}

void ZVRedrawDirtyAllStacks()
{
    std::vector<ZVStack *> stacks = ZVOpenStacks.entries;
    for (ZVStack *stack : stacks)
        ZVRedrawStackDirtyAll(stack);
}

// ---- The redraws of property changes ---------------------------------------------------------------

void ZVStackLayerRedrawHost::RedrawAll(ZVObject *control) { ZVControlLayerRedrawAll(control); }
void ZVStackLayerRedrawHost::RedrawBorder(ZVObject *control, uint16_t width)
{
    ZVControlLayerBorderChanged(control, width);
}
void ZVStackLayerRedrawHost::SetRect(ZVObject *control, const ZVRectangle &rect)
{
    ZVRectangle old_extent = ZVTheRedrawControls.Get().EffectiveRect(control);
    ZVControl *layered = LayeredControl(control);
    bool force =
        !IsScrollingKind(layered) && (rect.width != control->rect.width || rect.height != control->rect.height);
    control->applyrect(rect);
    ZVControlLayerExtentChanged(control, old_extent, force || layered == nullptr || !ZVControlHasOwnLayer(layered),
                                true);
}
void ZVStackLayerRedrawHost::UpdateRect(ZVObject *control, const ZVRectangle &rect)
{
    ZVControlLayerRedrawExtent(control, rect);
}
void ZVStackLayerRedrawHost::InvalidateStackRect(ZVObject *object, const ZVRectangle &rect)
{
    if (object != nullptr && object->getstack() != nullptr)
        ZVStackDirtyRect(object->getstack(), rect);
}

// ---- Control redraws ------------------------------------------------------------------------------

void ZVControlLayerRedrawAll(ZVObject *control)
{
    ZVStack *stack;
    if (!IsOpenOnStack(control, stack))
        return;
    ZVControl *layered = LayeredControl(control);
    if (!ChainVisible(control) && (layered == nullptr || !ZVControlHasOwnLayer(layered)))
        return;
    if (IsScrollingKind(layered))
        ZVControlLayerRedrawContent(layered, ScrollingContentRect(layered), true);
    else
        ZVControlLayerRedrawOnCard(control, ZVTheRedrawControls.Get().EffectiveRect(control), true);
}

void ZVControlLayerRedrawRect(ZVObject *control, const ZVRectangle &rect)
{
    ZVStack *stack;
    if (!IsOpenOnStack(control, stack))
        return;
    ZVControl *layered = LayeredControl(control);
    if (!ChainVisible(control) && (layered == nullptr || !ZVControlHasOwnLayer(layered)))
        return;
    if (IsScrollingKind(layered))
        ZVControlLayerRedrawContent(layered, rect, true);
    else if (layered != nullptr && layered->bitmapeffects != nullptr)
        ZVControlLayerRedrawOnCard(control, ZVBitmapEffectsComputeClip(layered->bitmapeffects, rect), true);
    else
        ZVControlLayerRedrawOnCard(control, rect, true);
}

void ZVControlLayerBorderChanged(ZVObject *control, uint16_t border)
{
    ZVRectangle rect = ZVTheRedrawControls.Get().EffectiveRect(control);
    int32_t n = border;
    ZVRectangle grown = {int16_t(std::max(-32768, rect.x - n)), int16_t(std::max(-32768, rect.y - n)),
                         uint16_t(std::min(65535, rect.width + 2 * n)), uint16_t(std::min(65535, rect.height + 2 * n))};
    ZVControl *layered = LayeredControl(control);
    if (layered != nullptr && layered->bitmapeffects != nullptr)
        grown = ZVBitmapEffectsComputeClip(layered->bitmapeffects, grown);
    ZVControlLayerRedrawExtent(control, grown);
}

void ZVControlLayerRedrawExtent(ZVObject *control, const ZVRectangle &old_extent)
{
    ZVControlLayerExtentChanged(control, old_extent, true, true);
}

bool ZVControlLayerScrollContent(ZVObject *control, int32_t dx, int32_t dy)
{
    ZVStack *stack;
    ZVControl *layered = LayeredControl(control);
    StackRedraw *state = CacheStateOf(control, stack);
    if (state == nullptr || !IsScrollingKind(layered) || layered->layerid == 0 || !ZVControlHasOwnLayer(layered))
        return false;
    ZVAffineTransform scale = ZVStackGetDeviceTransform(stack);
    double x = scale.a * dx + scale.c * dy, y = scale.b * dx + scale.d * dy;
    ZVTileCacheScrollSprite(state->cache, layered->layerid, int32_t(std::lround(x)), int32_t(std::lround(y)));
    return true;
}

void ZVControlLayerRedrawEffective(ZVObject *control)
{
    ZVStack *stack;
    if (!IsOpenOnStack(control, stack))
        return;
    ZVControl *layered = LayeredControl(control);
    if (!ChainVisible(control) && (layered == nullptr || !ZVControlHasOwnLayer(layered)))
        return;
    if (IsScrollingKind(layered))
    {
        if (ChainVisible(control))
            ZVStackDirtyRect(stack, ZVTheRedrawControls.Get().EffectiveRect(control));
    }
    else
        ZVControlLayerRedrawOnCard(control, ZVTheRedrawControls.Get().EffectiveRect(control), true);
}

void ZVControlLayerInserted(ZVObject *control)
{
    ZVStack *stack;
    if (!IsOpenOnStack(control, stack))
        return;
    if (ChainVisible(control))
        ZVStackDirtyRect(stack, ZVTheRedrawControls.Get().EffectiveRect(control));
    ZVControl *layered = LayeredControl(control);
    if (layered != nullptr && CacheStateOf(control, stack) != nullptr)
    {
        ZVControlResetLayerState(layered);
        ZVControlComputeLayerKind(layered, true);
    }
}

void ZVControlLayerRemoved(ZVObject *control)
{
    ZVStack *stack;
    if (!IsOpenOnStack(control, stack))
        return;
    ZVRectangle effective = ZVTheRedrawControls.Get().EffectiveRect(control);
    if (ChainVisible(control))
        ZVStackDirtyRect(stack, effective);
    StackRedraw *state = CacheStateOf(control, stack);
    ZVControl *layered = LayeredControl(control);
    if (state != nullptr)
    {
        uint32_t *id = LayerIdOf(state, control);
        if (*id != 0 && layered != nullptr && ZVControlHasOwnLayer(layered))
            ZVTileCacheRemoveSprite(state->cache, *id);
        else if (*id != 0)
            ZVTileCacheInvalidateLayer(state->cache, *id, ToDevice(stack, effective));
        *id = 0;
        state->sprites.erase(control);
    }
    if (layered != nullptr)
        ZVControlResetLayerState(layered);
}

void ZVCardMarqueeMoved(ZVCard *card, const ZVRectangle &old_rect, const ZVRectangle &new_rect)
{
    ZVStack *stack = card != nullptr ? card->getstack() : nullptr;
    if (stack == nullptr || stack->curcard != card || card->opened == 0)
        return;
    StackRedraw *state = StateWithCache(stack, false);
    if (state != nullptr && state->cache != nullptr && state->card == card && state->marquee_id != 0)
        ZVTileCacheInvalidateMove(state->cache, state->marquee_id, ToDevice(stack, old_rect), ToDevice(stack, new_rect));
    ZVStackDirtyRect(stack, old_rect);
    ZVStackDirtyRect(stack, new_rect);
}

namespace
{
// A card rectangle drawn again whatever lies on it: the card's background and the backstop under
// it have their tiles there invalidated (an edge tile kept from a smaller window holds the
// backstop where the card now shows), and the rectangle is marked.
void RedrawCardArea(ZVStack *stack, ZVCard *card, const ZVRectangle &rect)
{
    if (IsEmptyRect(rect))
        return;
    StackRedraw *state = StateWithCache(stack, false);
    if (state != nullptr && state->cache != nullptr && state->card == card)
    {
        ZVGfxIntegerRectangle device = ToDevice(stack, rect);
        ZVTileCacheInvalidateLayer(state->cache, state->background_id, device);
        ZVTileCacheInvalidateLayer(state->cache, state->backstop_id, device);
    }
    ZVStackDirtyRect(stack, rect);
}

uint16_t GrownBy(uint16_t now, uint16_t before) { return now > before ? uint16_t(now - before) : 0; }
} // namespace

void ZVCardRedrawResized(ZVCard *card, uint16_t width, uint16_t height)
{
    if (card == nullptr)
        return;
    ZVRectangle old = card->rect;
    ZVCardSetSize(card, width, height);
    ZVStack *stack = card->getstack();
    if (stack == nullptr)
        return;
    // The window shows the card from its vertical scroll down.
    int32_t scroll = stack->vscroll;
    auto at = [](int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); };
    if ((card->flags & kZVObjectFlagShowBorder) != 0)
    {
        RedrawCardArea(stack, card, {0, at(scroll), width, height});
        return;
    }
    RedrawCardArea(stack, card, {at(old.width), at(scroll), GrownBy(width, old.width), height});
    RedrawCardArea(stack, card, {0, at(scroll + old.height), width, GrownBy(height, old.height)});
}

// ---- Stacks ------------------------------------------------------------------------------------------

void ZVRedrawStackDirtyRect(ZVStack *stack, const ZVRectangle &rect)
{
    StackRedraw *state = StateWithCache(stack, true);
    if (state == nullptr || rect.width == 0 || rect.height == 0)
        return;
    ZVGfxRegionAddRect(state->update, ToDevice(stack, rect));
    state->needs_update = true;
    ZVRedrawSetDirty();
}

void ZVRedrawStackDirtyAll(ZVStack *stack)
{
    StackRedraw *state = StateWithCache(stack, true);
    if (state == nullptr)
        return;
    if (state->cache != nullptr)
        ZVTileCacheFlush(state->cache);
    int32_t width, height;
    WindowSize(stack, width, height);
    ZVGfxRegionAddRect(state->update, {0, 0, width, height});
    state->needs_update = true;
    ZVRedrawSetDirty();
}

void ZVUpdateRegionMarks::MarkRect(ZVStack *stack, const ZVRectangle &rect) { ZVRedrawStackDirtyRect(stack, rect); }

void ZVUpdateRegionMarks::MarkAll(ZVStack *stack) { ZVRedrawStackDirtyAll(stack); }

ZVTileCache *ZVStackGetTileCache(ZVStack *stack)
{
    ZVStackViewState *view = stack != nullptr ? ZVStackGetView(stack) : nullptr;
    return view != nullptr ? view->tilecache : nullptr;
}

void ZVRedrawStackForget(ZVStack *stack)
{
    auto found = s_stacks.find(stack);
    if (found == s_stacks.end())
        return;
    ZVGfxRegionDestroy(found->second->update);
    delete found->second;
    s_stacks.erase(found);
}

bool ZVRedrawStackIsKept(ZVStack *stack) { return s_stacks.count(stack) != 0; }

void ZVStackUpdateWindow(ZVStack *stack)
{
    StackRedraw *state = StateWithCache(stack, false);
    if (state == nullptr || !state->needs_update || stack->curcard == nullptr || stack->opened == 0)
        return;
    ZVPlatformWindow *window = PlatformWindowOf(stack);
    if (window == nullptr)
        return;
    bool composited = false;
    if (state->cache != nullptr)
    {
        if (!ZVTileCacheIsValid(state->cache))
            ZVTileCacheFlush(state->cache);
        int32_t width, height;
        WindowSize(stack, width, height);
        ZVTileCacheSetViewport(state->cache, {0, 0, width, height});
        std::vector<LayerJob> jobs;
        ZVTileCacheBeginFrame(state->cache);
        RenderCardLayers(stack, state, jobs);
        ZVTileCacheEndFrame(state->cache);
        PlatformSurface surface(window);
        composited = ZVTileCacheComposite(state->cache, &surface, state->update);
    }
    if (!composited)
        RenderWindowDirect(stack, state->update);
    ZVGfxRegionSetRect(state->update, {0, 0, 0, 0});
    state->needs_update = false;
}

void ZVCardRenderDirect(ZVStack *stack, ZVDrawingContext *context, const ZVRectangle &area)
{
    ZVGfxContext *gfx;
    if (stack == nullptr || stack->curcard == nullptr || !context->LockGraphics(gfx))
        return;
    ZVGfxIntegerRectangle rect = {area.x, area.y, area.width, area.height};
    std::vector<ZVObject *> controls;
    ForEachControlTopDown(stack->curcard, [&](ZVObject *control) { controls.push_back(control); });
    LayerJob backstop = {stack, nullptr, true};
    RenderLayer(&backstop, gfx, rect);
    LayerJob background = {stack, nullptr, false};
    RenderLayer(&background, gfx, rect);
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
    {
        if (!ChainVisible(*it))
            continue;
        LayerJob job = {stack, *it, false};
        RenderLayer(&job, gfx, rect);
    }
    LayerJob marquee = {stack, nullptr, false};
    marquee.marquee = true;
    RenderLayer(&marquee, gfx, rect);
    context->UnlockGraphics(gfx);
}

// Draws the stack's current card, its background and then its visible controls bottom up,
// through the context's own operations (a printed page keeps them as marks, not as pixels).
void ZVCardRenderInto(ZVStack *stack, ZVDrawingContext *context, const ZVRectangle &area)
{
    if (stack == nullptr || stack->curcard == nullptr || context == nullptr)
        return;
    ZVCard *card = stack->curcard;
    context->Save();
    context->ClipToRect(area);
    context->SetInk(ZVInk(3));
    context->SetOpacity(255);
    ZVObjectSetForeground(card, context, kZVColorSlotBack, false, !ChainSetsBackground(card));
    // The whole area printed, whatever part of the card a window shows.
    context->FillRect(area, false);
    std::vector<ZVObject *> controls;
    ForEachControlTopDown(card, [&](ZVObject *control) { controls.push_back(control); });
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
    {
        if (!ChainVisible(*it))
            continue;
        context->SetInk(ZVInk(3));
        context->SetOpacity(255);
        ZVTheRedrawControls.Get().Draw(*it, context, area);
    }
    context->Restore();
}

// ---- The stack's compositor -------------------------------------------------------------------

namespace
{
ZVTileCache *ViewCache(ZVStack *stack)
{
    ZVStackViewState *view = ZVStackGetView(stack);
    return view != nullptr ? view->tilecache : nullptr;
}

// A new cache or none, and the whole window drawn again.
void ReplaceCache(ZVStack *stack, ZVTileCache *cache)
{
    ZVStackViewState *view = ZVStackGetView(stack);
    if (view == nullptr)
    {
        ZVTileCacheDestroy(cache);
        return;
    }
    if (view->tilecache != cache)
        ZVTileCacheDestroy(view->tilecache);
    view->tilecache = cache;
    if (stack->window != nullptr)
        ZVStackDirtyAll(stack);
}
} // namespace

bool ZVStackGetAcceleratedRendering(ZVStack *stack) { return ViewCache(stack) != nullptr; }

void ZVStackSetAcceleratedRendering(ZVStack *stack, bool accelerated)
{
    ZVTileCache *cache = nullptr;
    if (accelerated)
    {
        cache = ZVTileCacheCreate(kTileSize, kAcceleratedCacheLimit);
        if (cache != nullptr)
            ZVTileCacheSetType(cache, kZVCompositorTypeSoftware);
    }
    ReplaceCache(stack, cache);
}

uint32_t ZVStackGetCompositorType(ZVStack *stack)
{
    ZVTileCache *cache = ViewCache(stack);
    return cache != nullptr ? ZVTileCacheGetType(cache) : kZVCompositorTypeNone;
}

bool ZVStackSetCompositorType(ZVStack *stack, uint32_t type)
{
    // Only the software compositor is built; "opengl" and the others are not available.
    if (type != kZVCompositorTypeNone && type != kZVCompositorTypeSoftware)
        return false;
    ZVTileCache *cache = ViewCache(stack);
    if (type == kZVCompositorTypeNone)
        cache = nullptr;
    else if (cache == nullptr)
    {
        cache = ZVTileCacheCreate(kTileSize, kCompositorCacheLimit);
        if (cache == nullptr)
            return true;
    }
    if (cache != nullptr)
        ZVTileCacheSetType(cache, type);
    ReplaceCache(stack, cache);
    return true;
}

bool ZVStackGetCompositorTileSize(ZVStack *stack, uint32_t &r_size)
{
    ZVTileCache *cache = ViewCache(stack);
    if (cache == nullptr)
        return false;
    r_size = ZVTileCacheGetTileSize(cache);
    return true;
}

bool ZVStackCompositorTileSizeIsValid(uint32_t size) { return size >= 16 && size <= 256 && (size & (size - 1)) == 0; }

void ZVStackSetCompositorTileSize(ZVStack *stack, uint32_t size)
{
    ZVTileCache *cache = ViewCache(stack);
    if (cache == nullptr || !ZVStackCompositorTileSizeIsValid(size))
        return;
    ZVTileCacheSetTileSize(cache, size);
    if (stack->window != nullptr)
        ZVStackDirtyAll(stack);
}

bool ZVStackGetCompositorCacheLimit(ZVStack *stack, uint32_t &r_bytes)
{
    ZVTileCache *cache = ViewCache(stack);
    if (cache == nullptr)
        return false;
    r_bytes = ZVTileCacheGetCacheLimit(cache);
    return true;
}

void ZVStackSetCompositorCacheLimit(ZVStack *stack, uint32_t bytes)
{
    ZVTileCache *cache = ViewCache(stack);
    if (cache == nullptr)
        return;
    ZVTileCacheSetCacheLimit(cache, bytes);
    if (stack->window != nullptr)
        ZVStackDirtyAll(stack);
}
