// The layer kind of a control. An opaque rectangle lets the tile cache skip what lies under the
// control; an unadorned group (nothing drawn around its children) can keep its content in a
// scrolling sprite or be drawn as a container. Only a group's kind depends on being unadorned:
// every other type takes its kind from the layer mode and the ink alone.
#include "stacks/control_layer.h"

#include "graphics/tile_cache.h"
#include "objects/object.h"
#include "objects/object_handle.h"
#include "stacks/card.h"
#include "stacks/control.h"
#include "stacks/control_effects.h"
#include "stacks/group.h"
#include "stacks/redraw.h"
#include "stacks/stack_services.h"
#include "stacks/stack_view.h"

namespace
{
constexpr uint32_t kInkSourceCopy = 3;
constexpr uint32_t kInkBlendSourceOver = 29;
constexpr uint32_t kKindShift = 3;
constexpr uint16_t kKindMask = 7u << kKindShift;
// What a group or a field draws around its content.
constexpr uint32_t kGroupAdornments = uint32_t(kZVObjectFlagShowBorder) | kZVGroupFlagShowName |
                                      kZVGroupFlagHScrollbar | kZVGroupFlagVScrollbar;
constexpr uint32_t kFieldAdornments = uint32_t(kZVObjectFlagShowBorder) | kZVObjectFlagShadow |
                                      kZVControlFlagHScrollbar | kZVControlFlagVScrollbar;
constexpr uint8_t kFlagsComputed = kZVControlLayerFlagOpaqueRect | kZVControlLayerFlagOwnLayer;

bool HasEffects(ZVControl *control) { return control->bitmapeffects != nullptr && control->bitmapeffects->flags != 0; }

bool Has(ZVControl *control, uint32_t flag) { return (control->flags & flag) != 0; }

bool FocusBorderHidden(ZVControl *control) { return (control->moreflags & kZVObjectMoreFlagNoFocusBorder) != 0; }

bool IsOpaqueRect(ZVControl *control)
{
    if (!ZVBitmapEffectsStayInside(HasEffects(control) ? control->bitmapeffects : nullptr) ||
        !Has(control, kZVObjectFlagOpaque))
        return false;
    switch (control->gettype())
    {
    case kZVObjectTypeGroup:
        return !Has(control, kGroupAdornments);
    case kZVObjectTypeField:
        return !Has(control, kFieldAdornments) &&
               FocusBorderHidden(control);
    default:
        return false;
    }
}

bool IsUnadornedGroup(ZVControl *control)
{
    if (control->gettype() != kZVObjectTypeGroup || HasEffects(control) ||
        (control->state & kZVControlStateSelected) != 0)
        return false;
    if (Has(control, kGroupAdornments))
        return false;
    if (!Has(control, kZVObjectFlagOpaque))
        return true;
    return ZVObjectGetColorSlot(control, kZVColorSlotBack) != nullptr &&
           !Has(control, uint32_t(kZVGroupFlagUnboundedHScroll) | kZVGroupFlagUnboundedVScroll);
}
} // namespace

int32_t ZVControlGetLayerKind(ZVControl *control)
{
    // A signed 3-bit field.
    int32_t kind = (control->layermodebits & kKindMask) >> kKindShift;
    return kind >= 4 ? kind - 8 : kind;
}

bool ZVControlHasOwnLayer(ZVControl *control) { return (control->layerstate & kZVControlLayerFlagOwnLayer) != 0; }

bool ZVControlIsOpaqueRect(ZVControl *control)
{
    return (control->layerstate & kZVControlLayerFlagOpaqueRect) != 0;
}

int32_t ZVControlComputeLayerKind(ZVControl *control, bool commit)
{
    if (control->layerattrschanged == 0)
        return ZVControlGetLayerKind(control);
    if (control->layerid == 0)
    {
        control->layermodebits = uint16_t(control->layermodebits & ~kKindMask);
        control->layerstate = uint8_t(control->layerstate & ~kFlagsComputed);
    }
    bool opaque = IsOpaqueRect(control);
    int32_t kind = kZVLayerKindScenery;
    bool own = true;
    switch (control->layermodebits & 7)
    {
    case kZVLayerModeStatic:
        if (control->ink == kInkSourceCopy || control->ink == kInkBlendSourceOver)
            own = false;
        else
            kind = kZVLayerKindSprite;
        break;
    case kZVLayerModeDynamic:
        kind = kZVLayerKindSprite;
        break;
    case kZVLayerModeScrolling:
        kind = IsUnadornedGroup(control) ? kZVLayerKindScrolling : kZVLayerKindSprite;
        break;
    default:
        kind = IsUnadornedGroup(control) && !opaque ? kZVLayerKindContainer : kZVLayerKindScenery;
        own = false;
        break;
    }
    if (!commit)
        return kind;
    control->layermodebits = uint16_t((control->layermodebits & ~kKindMask) | (uint32_t(kind & 7) << kKindShift));
    control->layerstate = uint8_t((control->layerstate & ~kFlagsComputed) | (own ? kZVControlLayerFlagOwnLayer : 0) |
                                  (opaque ? kZVControlLayerFlagOpaqueRect : 0));
    control->layerattrschanged = 0;
    return kind;
}

void ZVControlResetLayerState(ZVControl *control)
{
    control->layermodebits = uint16_t(control->layermodebits & ~kKindMask);
    control->layerstate = uint8_t(control->layerstate & ~kFlagsComputed);
    control->layerid = 0;
    control->layerattrschanged = 1;
}

namespace
{
ZVControl *ControlOf(ZVObjectRef *ref) { return ref != nullptr ? ZVObjectAsControl(ref->resolved) : nullptr; }

// The stack's tile cache when the control is open on it.
ZVTileCache *OpenCache(ZVObject *control, ZVStack *&r_stack)
{
    r_stack = control != nullptr && control->opened != 0 ? control->getstack() : nullptr;
    return r_stack != nullptr ? ZVStackGetTileCache(r_stack) : nullptr;
}
} // namespace

void ZVControlLayerInserted(ZVObject *control, ZVObjectRef *neighbour, bool use_neighbour)
{
    ZVControlLayerInserted(control);
    ZVStack *stack;
    ZVTileCache *cache = OpenCache(control, stack);
    ZVControl *layered = ZVObjectAsControl(control);
    if (cache == nullptr || layered == nullptr)
        return;
    ZVRectangle mapped = ZVRectangleMapThroughTransform(layered->geteffectiverect(), ZVStackGetDeviceTransform(stack));
    ZVGfxIntegerRectangle device = {mapped.x, mapped.y, mapped.width, mapped.height};
    ZVControl *below = ControlOf(neighbour);
    if (below != nullptr && below != layered && below->layerid != 0 && !ZVControlHasOwnLayer(below))
    {
        ZVTileCacheInvalidateInsertion(cache, below->layerid, device);
        if (!use_neighbour || ZVControlHasOwnLayer(layered))
            return;
        // The tiles the neighbour tops are drawn again too: with the shared id they would match.
        ZVTileCacheInvalidateLayer(cache, below->layerid, device);
        layered->layerid = below->layerid;
        return;
    }
    // At the bottom: the tiles kept from a frame that spanned the gap under the control above
    // would match again without it.
    ZVCard *card = layered->owner != nullptr && layered->owner->gettype() == kZVObjectTypeCard
                       ? static_cast<ZVCard *>(layered->owner)
                       : nullptr;
    ZVObjectRef *head = card != nullptr ? card->objptrs : nullptr;
    if (neighbour != nullptr || head == nullptr || head->resolved != control || ZVDLListNext(head) == head)
        return;
    ZVControl *above = ControlOf(ZVDLListNext(head));
    if (above != nullptr && above->layerid != 0 && !ZVControlHasOwnLayer(above))
        ZVTileCacheInvalidateInsertion(cache, above->layerid + 1, device);
}

void ZVControlLayerRemoved(ZVObject *control, ZVObjectRef *first, ZVObjectRef *last)
{
    ZVStack *stack;
    if (OpenCache(control, stack) == nullptr)
    {
        ZVControlLayerRemoved(control);
        return;
    }
    ZVControl *layered = ZVObjectAsControl(control);
    uint32_t removed = layered != nullptr ? layered->layerid : 0;
    // Only scenery shares its id: a sprite's id is no scenery layer's.
    bool sprite = layered != nullptr && ZVControlHasOwnLayer(layered);
    ZVControlLayerRemoved(control);
    ZVControl *head = ControlOf(first);
    if (removed == 0 || sprite || head == nullptr || last == nullptr || head->layerid == removed ||
        ZVControlHasOwnLayer(head))
        return;
    // Down the ring from the last to the first; a ring without the first ends where it began.
    ZVObjectRef *ref = last;
    do
    {
        ZVControl *walked = ControlOf(ref);
        if (walked != nullptr && walked != layered && walked->layerid == removed)
            walked->layerid = head->layerid;
        ref = ZVDLListPrev(ref);
    } while (ref != first && ref != last);
}
