// The paint tools' press, motion and release over an image being edited. The surface keeps the
// pointer and the anchor in card coordinates; the tools work in surface coordinates, the pointer
// minus the surface's origin.
#include "images/paint_tools.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/foundation.h"
#include "display/display.h"
#include "graphics/image_bitmap.h"
#include "images/image_control.h"
#include "images/paint_editing.h"
#include "images/paint_surface.h"
#include "script/object_services.h"
#include "script/support.h"
#include "script/utilities.h"
#include "stacks/control.h"
#include "system/settings.h"

namespace
{
enum : uint32_t
{
    kToolBrush = 2,
    kToolBucket = 3,
    kToolCurve = 5,
    kToolDropper = 6,
    kToolEraser = 7,
    kToolHelp = 10,
    kToolImage = 11,
    kToolLasso = 12,
    kToolLine = 13,
    kToolOval = 14,
    kToolPencil = 15,
    kToolPolygon = 17,
    kToolRectangle = 18,
    kToolRegularPolygon = 19,
    kToolRoundRect = 20,
    kToolSpray = 25,
};

uint32_t ToolOf(ZVImagePaintSurface *surface)
{
    ZVImage *image = surface->image;
    ZVStack *stack = image != nullptr && image->owner != nullptr ? ZVObjectGetStack(image) : nullptr;
    return stack != nullptr ? ZVStackGetCurrentTool(stack) : ZVTool;
}

bool Shift() { return (ZVDisplayQueryModifiers() & 1) != 0; }

// The drag command is running: its presses keep the undo copy and take no before-drag copy.
bool ScriptedDrag() { return ZVSelectionHandlesHidden; }

void Snap(int16_t &x, int16_t &y)
{
    ZVGridSnap(x);
    ZVGridSnap(y);
}

// The larger difference is cut to the smaller, keeping its sign.
void MakeSquare(int16_t ax, int16_t ay, int16_t &x_px, int16_t &x_py)
{
    int32_t dx = x_px - ax, dy = x_py - ay;
    int32_t side = std::min(std::abs(dx), std::abs(dy));
    x_px = int16_t(ax + (dx < 0 ? -side : side));
    x_py = int16_t(ay + (dy < 0 ? -side : side));
}

bool Dragging(ZVImagePaintSurface *surface) { return (surface->state & kZVPaintDragging) != 0; }

// ---- Select ----

void SelectPress(ZVImagePaintSurface *surface)
{
    ZVImage *image = surface->image;
    int32_t rx = surface->px - surface->origin.x, ry = surface->py - surface->origin.y;
    if (ZVImagePaintHasSelection(surface))
    {
        if (ZVRectangleContainsPoint(surface->selection, rx, ry))
        {
            Snap(surface->px, surface->py);
            surface->ax = surface->px, surface->ay = surface->py;
            ZVImagePaintBeginMove(surface);
            return;
        }
        if (ZVPaintState.saved_tool != 0)
        {
            ZVTool = ZVPaintState.saved_tool;
            ZVImagePaintCommitSelection(surface);
            return;
        }
    }
    ZVImagePaintCommitSelection(surface);
    Snap(surface->px, surface->py);
    surface->ax = surface->px, surface->ay = surface->py;
    surface->selection = {int16_t(surface->px - surface->origin.x), int16_t(surface->py - surface->origin.y), 1, 1};
    surface->state |= kZVPaintSelectionShown | kZVPaintDragging;
    ZVPaintState.selection_image = image;
    ZVImagePaintScheduleAnts(image, ZVMoveSpeed);
}

// The selection follows the pointer but stays inside the surface; the anchor takes only the
// part of the move that happened, so the selection keeps its offset to the pointer.
void SelectMove(ZVImagePaintSurface *surface)
{
    Snap(surface->px, surface->py);
    ZVRectangle old = surface->selection;
    int32_t sw = int32_t(surface->surface->width), sh = int32_t(surface->surface->height);
    int32_t w = old.width, h = old.height;
    int32_t x = old.x + (surface->px - surface->ax), y = old.y + (surface->py - surface->ay);
    x = std::max(std::min(0, sw - w), std::min(x, std::max(0, sw - w)));
    y = std::max(std::min(0, sh - h), std::min(y, std::max(0, sh - h)));
    surface->ax = int16_t(surface->ax + (x - old.x));
    surface->ay = int16_t(surface->ay + (y - old.y));
    surface->selection.x = int16_t(x);
    surface->selection.y = int16_t(y);
    ZVImagePaintRedrawSurfaceRect(surface, ZVRectangleInset(ZVRectangleUnion(old, surface->selection), -1));
}

void SelectSize(ZVImagePaintSurface *surface)
{
    Snap(surface->px, surface->py);
    int16_t px = surface->px, py = surface->py;
    if (Shift())
        MakeSquare(surface->ax, surface->ay, px, py);
    int32_t ax = surface->ax, ay = surface->ay;
    if (ZVCentered)
        ax = 2 * ax - px, ay = 2 * ay - py;
    ZVRectangle band = ZVRectangleFromPoints(ax, ay, px, py);
    band = ZVRectangleIntersect(band, surface->origin);
    ZVRectangle old = surface->selection;
    surface->selection = ZVRectangleOffset(band, -surface->origin.x, -surface->origin.y);
    ZVImagePaintRedrawSurfaceRect(surface, ZVRectangleInset(ZVRectangleUnion(old, surface->selection), -1));
}

void SelectRelease(ZVImagePaintSurface *surface)
{
    surface->state &= ~kZVPaintMoving;
    if (ZVImagePaintHasSelection(surface) && (surface->selection.width < 3 || surface->selection.height < 3))
        ZVImagePaintCommitSelection(surface);
}

// ---- Press, motion and release by tool ----

void ToolPress(ZVImagePaintSurface *surface, uint32_t tool)
{
    ZVImage *image = surface->image;
    ZVPaintState.pressed_image = image;
    surface->ax = surface->px, surface->ay = surface->py;
    if (tool == kZVToolSelect && ZVPaintState.selection_image != nullptr && ZVPaintState.selection_image != image)
        ZVImageFinishEditing(ZVPaintState.selection_image);
    surface->state |= kZVPaintChanged;
    if (!ScriptedDrag())
        ZVImagePaintRenewUndo(surface);
    switch (tool)
    {
    case kZVToolSelect: SelectPress(surface); break;
    default: break;
    }
}

void ToolMotion(ZVImagePaintSurface *surface, uint32_t tool)
{
    switch (tool)
    {
    case kZVToolSelect:
        if ((surface->state & kZVPaintMoving) != 0)
            SelectMove(surface);
        else
            SelectSize(surface);
        break;
    default: break;
    }
}

void ToolRelease(ZVImagePaintSurface *surface, uint32_t tool)
{
    surface->state &= ~kZVPaintDragging;
    switch (tool)
    {
    case kZVToolSelect: SelectRelease(surface); break;
    default: break;
    }
}
} // namespace

bool ZVImagePaintToolEdits(uint32_t tool)
{
    switch (tool)
    {
    case kToolBrush:
    case kToolBucket:
    case kToolCurve:
    case kToolEraser:
    case kToolLine:
    case kToolOval:
    case kToolPencil:
    case kToolPolygon:
    case kToolRectangle:
    case kToolRegularPolygon:
    case kToolRoundRect:
    case kZVToolSelect:
    case kToolSpray: return true;
    default: return false;
    }
}

bool ZVImagePaintMouseDown(ZVImagePaintSurface *surface, uint16_t button)
{
    if (surface == nullptr || (button != 1 && button != 3))
        return false;
    bool active = Dragging(surface) || (surface->state & kZVPaintMoving) != 0;
    if (button == 3 && !active)
        ZVPaintState.secondary = true;
    if (!active)
    {
        ToolPress(surface, ToolOf(surface));
        return true;
    }
    return true;
}

bool ZVImagePaintMouseMove(ZVImagePaintSurface *surface, int16_t x, int16_t y)
{
    if (surface == nullptr)
        return false;
    surface->px = x, surface->py = y;
    uint32_t tool = ToolOf(surface);
    if (Dragging(surface) || (surface->state & kZVPaintMoving) != 0)
    {
        ToolMotion(surface, tool);
        return true;
    }
    if (ZVImagePaintHasSelection(surface))
    {
        if (tool == kZVToolSelect)
            return true;
        ZVImagePaintCommitSelection(surface);
    }
    return false;
}

bool ZVImagePaintMouseRelease(ZVImagePaintSurface *surface, uint16_t)
{
    if (surface == nullptr)
        return false;
    uint32_t tool = ToolOf(surface);
    if (tool == kZVToolBrowse || tool == kToolHelp || tool == kToolImage || tool == kZVToolPointer)
        return false;
    if (tool == kToolPolygon)
        return true;
    if (Dragging(surface) || (surface->state & kZVPaintMoving) != 0)
        ToolRelease(surface, tool);
    ZVPaintState.secondary = false;
    return true;
}

bool ZVImagePaintDoubleClick(ZVImagePaintSurface *, uint16_t) { return false; }

bool ZVImagePaintPolygonActive(ZVImagePaintSurface *, uint16_t) { return false; }

void ZVImagePaintEndDrag(ZVImagePaintSurface *surface)
{
    if (surface != nullptr)
        ToolRelease(surface, ToolOf(surface));
}
