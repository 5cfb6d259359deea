// A control's layer kind: whether the card renders it into the shared scenery tiles or into a
// layer of its own (a sprite) that can move and scroll without being drawn again. The kind
// follows from the control's layer mode, its ink, its bitmap effects and what it shows around its
// content; it is computed when the control's layer attributes changed and kept until they change
// again.
#pragma once

#include <cstdint>

class ZVControl;
class ZVObject;
class ZVObjectRef;

// Layer kinds (bits 3-5 of the control's layer word).
enum : int32_t
{
    kZVLayerKindScenery = 0,
    kZVLayerKindSprite = 1,
    kZVLayerKindScrolling = 2,
    kZVLayerKindContainer = 3,
};

// The control's layer flags.
enum : uint8_t
{
    kZVControlLayerFlagOpaqueRect = 0x2, // every pixel of its rectangle is painted opaque
    kZVControlLayerFlagOwnLayer = 0x10,  // rendered into a sprite
};

// The kind; computed again when the layer attributes changed, and with commit stored with the
// flags (the attributes then count as unchanged).
int32_t ZVControlComputeLayerKind(ZVControl *control, bool commit);
// The kind stored by the last committed computation.
int32_t ZVControlGetLayerKind(ZVControl *control);
bool ZVControlHasOwnLayer(ZVControl *control);
bool ZVControlIsOpaqueRect(ZVControl *control);
// Forgets the kind, the flags and the layer id; the kind is computed again at the next rendering.
void ZVControlResetLayerState(ZVControl *control);

// A control joined the card's layers next to the neighbour's reference: as the plain insertion
// (stacks/redraw.h); with use-neighbour, a scenery control takes over the id of a scenery
// neighbour, so that only the tiles under the control are drawn again.
void ZVControlLayerInserted(ZVObject *control, ZVObjectRef *neighbour, bool use_neighbour);
// A control left the card's layers from between the first and the last reference (either may be
// none): as the plain removal; then the controls from the last towards the first that still carry
// the removed id take the first's id.
void ZVControlLayerRemoved(ZVObject *control, ZVObjectRef *first, ZVObjectRef *last);
