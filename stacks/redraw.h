// Screen lock and redraw: the marking of what has to be drawn again (control redraws invalidate
// their layer's tiles and mark the stack's update region), and the rendering of a card, layer by
// layer, into its stack's tile cache and from there onto the window. The lock count and the
// dirty flag that decide when the update runs are the screen lock's (graphics/screen_lock.h).
#pragma once

#include <cstdint>

#include "foundation/wired.h"
#include "graphics/screen_lock.h"
#include "script/exec_value.h"

class ZVObject;
class ZVStack;
class ZVCard;
class ZVDrawingContext;
struct ZVTileCache;

// ---- Lock and update ----------------------------------------------------------------------------

// As unlock; reaching 0 with visual effects queued plays them on the default stack.
void ZVRedrawUnlockScreenWithEffect();
// Every open stack's whole window becomes dirty and its tile cache is flushed.
void ZVRedrawDirtyAllStacks();
// Draws what was marked since the last update, when an update is due and the screen is not
// locked: each open stack applies a pending geometry, prepares and updates its window.
void ZVRedrawUpdateScreen();
// The lock count as a record, put back, or cleared.
void ZVRedrawSaveLockScreen(uint32_t &r_record);
void ZVRedrawRestoreLockScreen(uint32_t record);
void ZVRedrawResetLockScreen();

// ---- Control redraws --------------------------------------------------------------------------
// A property setter ends with one of the two: redraw in place, or redraw with the extent the
// control had before the change. Both do nothing for a control that is not open, or neither
// visible nor on a layer of its own.

void ZVControlLayerRedrawAll(ZVObject *control);
void ZVControlLayerRedrawExtent(ZVObject *control, const ZVRectangle &old_extent);
// The rectangle (card coordinates) of the control drawn again.
void ZVControlLayerRedrawRect(ZVObject *control, const ZVRectangle &rect);
// The control grown by a border of n on every side drawn again.
void ZVControlLayerBorderChanged(ZVObject *control, uint16_t border);
// A scrolling group's content moved by the offset (card units): its sprite's tiles move with it,
// so only what comes into view is drawn. False when the control has no such sprite (it redraws
// its content itself).
bool ZVControlLayerScrollContent(ZVObject *control, int32_t dx, int32_t dy);
// The control's effective rectangle marked for redraw; a scrolling sprite keeps its tiles.
void ZVControlLayerRedrawEffective(ZVObject *control);
// These also serve the redraws that follow property changes (objects/property_redraw.h).

// What the redraw asks of the controls it draws (control_draw.cpp answers; a test whose card
// objects are its own wires a double): where a control keeps its layer id (none keeps no id: its
// tiles are drawn anew each frame), its effective rectangle and its drawing.
class ZVRedrawControls
{
public:
    virtual uint32_t *LayerId(ZVObject *control) = 0;
    virtual ZVRectangle EffectiveRect(ZVObject *control) = 0;
    virtual void Draw(ZVObject *control, ZVDrawingContext *context, const ZVRectangle &dirty) = 0;

protected:
    ~ZVRedrawControls() = default;
};
extern ZVWired<ZVRedrawControls> ZVTheRedrawControls;

// A control joins the card's layers, or leaves them (before it closes): its rectangle is drawn
// again; leaving, its sprite goes from the tile cache or its scenery tiles are drawn again, and
// its layer is computed anew when it comes back.
void ZVControlLayerInserted(ZVObject *control);
void ZVControlLayerRemoved(ZVObject *control);
// The card's selection marquee moved from the old to the new rectangle (either may be empty):
// the marquee layer's tiles there are drawn again.
void ZVCardMarqueeMoved(ZVCard *card, const ZVRectangle &old_rect, const ZVRectangle &new_rect);
// The card takes the new size. A card that shows its border is drawn again whole; any other only
// where it became larger (the column past its old width, the row past its old height), since
// whatever else changes with the size marks itself.
void ZVCardRedrawResized(ZVCard *card, uint16_t width, uint16_t height);

// ---- Stacks ---------------------------------------------------------------------------------------

// Marks a card rectangle of the stack in its update region.
void ZVRedrawStackDirtyRect(ZVStack *stack, const ZVRectangle &rect);
// Flushes the stack's tiles and marks its whole window.
void ZVRedrawStackDirtyAll(ZVStack *stack);
// How a drawn stack marks what its window must show again (ZVStackDirtyRect and
// ZVStackDirtyAll): a card rectangle, or the whole window. The redraw's update region takes the
// marks; a test wires a double to watch them.
class ZVStackRedrawMarks
{
public:
    virtual void MarkRect(ZVStack *stack, const ZVRectangle &rect) = 0;
    virtual void MarkAll(ZVStack *stack) = 0;

protected:
    ~ZVStackRedrawMarks() = default;
};
extern ZVWired<ZVStackRedrawMarks> ZVTheStackRedrawMarks;
// The marks go to the stack's update region (the two functions above).
class ZVUpdateRegionMarks final : public ZVStackRedrawMarks
{
public:
    void MarkRect(ZVStack *stack, const ZVRectangle &rect) override;
    void MarkAll(ZVStack *stack) override;
};
// Renders the current card into the tile cache (when the stack needs an update) and composites
// the update region onto the window.
void ZVStackUpdateWindow(ZVStack *stack);
// The stack's tile cache, or none.
ZVTileCache *ZVStackGetTileCache(ZVStack *stack);
// The stack's compositor: accelerated rendering makes a software tile cache of 32-pixel tiles
// within 32 MiB, compositor type 1 one within 4 MiB (type 0 drops the cache; other types are not
// available: false). Tile size and cache limit answer false, and are not set, without a cache.
bool ZVStackGetAcceleratedRendering(ZVStack *stack);
void ZVStackSetAcceleratedRendering(ZVStack *stack, bool accelerated);
uint32_t ZVStackGetCompositorType(ZVStack *stack);
bool ZVStackSetCompositorType(ZVStack *stack, uint32_t type);
bool ZVStackGetCompositorTileSize(ZVStack *stack, uint32_t &r_size);
// A power of two from 16 to 256.
bool ZVStackCompositorTileSizeIsValid(uint32_t size);
void ZVStackSetCompositorTileSize(ZVStack *stack, uint32_t size);
bool ZVStackGetCompositorCacheLimit(ZVStack *stack, uint32_t &r_bytes);
void ZVStackSetCompositorCacheLimit(ZVStack *stack, uint32_t bytes);
// Forgets what the redraw keeps for the stack (its window goes).
void ZVRedrawStackForget(ZVStack *stack);
// Whether the redraw keeps anything for the stack (its update region and layer ids).
bool ZVRedrawStackIsKept(ZVStack *stack);
// Draws the stack's current card, layer by layer and without the tile cache, into a context of
// device pixels (the picture the window shows).
void ZVCardRenderDirect(ZVStack *stack, ZVDrawingContext *context, const ZVRectangle &area);
// Draws the stack's current card within the area through the context's own operations, in card
// coordinates (for a printed page, which keeps what is drawn rather than pixels).
void ZVCardRenderInto(ZVStack *stack, ZVDrawingContext *context, const ZVRectangle &area);
