// The paint tools' press, motion and release over an image being edited. The surface keeps the
// pointer and the anchor in card coordinates; the tools work in surface coordinates, the pointer
// minus the surface's origin.
#include "images/paint_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/foundation.h"
#include "display/display.h"
#include "graphics/image_bitmap.h"
#include "images/image_control.h"
#include "images/image_pattern.h"
#include "images/paint_editing.h"
#include "images/paint_fill.h"
#include "images/paint_surface.h"
#include "graphics/pattern_cache.h"
#include "display/display.h"
#include "objects/stack_object_services.h"
#include "script/object_services.h"
#include "script/property_types.h"
#include "script/support.h"
#include "script/utilities.h"
#include "script/stack_host.h"
#include "stacks/control.h"
#include "stacks/redraw.h"
#include "stacks/stack.h"
#include "system/settings.h"

namespace
{

// The stack that owns the image decides which tool is in effect. An image with no owner or no
// stack falls back to the global ZVTool. The tool is looked up anew on each call, so a press and
// its release can see different tools if it changes in between.
uint32_t ToolOf(ZVImagePaintSurface *surface)
{
    ZVImage *image = surface->image;
    ZVStack *stack = image != nullptr && image->owner != nullptr ? image->getstack() : nullptr;
    return stack != nullptr ? ZVTheStackHost.Get().GetCurrentTool(stack) : ZVTool;
}

bool Shift() { return (ZVDisplayQueryModifiers() & 1) != 0; }

// The drag command is running: its presses keep the undo copy and take no before-drag copy.
bool ScriptedDrag() { return ZVSelectionHandlesHidden; }

// Works in place. Callers that pass surface->px and surface->py therefore change the stored
// pointer, and later comparisons with the anchor or a vertex are between snapped points.
void Snap(int16_t &x, int16_t &y)
{
    ZVGridSnap(x);
    ZVGridSnap(y);
}

// The larger difference is cut to the smaller, keeping its sign.
void MakeSquare(int16_t ax, int16_t ay, int16_t &x_px, int16_t &x_py)
{
    // With the anchor at 10,10 and the pointer at 50,30 the differences are 40 and 20, so the side
    // is 20 and the point becomes 30,30. A pointer at -20,30 gives -10,30, since the sign of the
    // larger difference is kept.
    int32_t dx = x_px - ax, dy = x_py - ay;
    int32_t side = std::min(std::abs(dx), std::abs(dy));
    x_px = int16_t(ax + (dx < 0 ? -side : side));
    x_py = int16_t(ay + (dy < 0 ? -side : side));
}

bool Dragging(ZVImagePaintSurface *surface) { return (surface->state & kZVPaintDragging) != 0; }

// ---- Select ----

void SelectPress(ZVImagePaintSurface *surface)
{
    // A press has three outcomes: inside the selection it starts a move, outside one that came
    // with a saved tool it ends the selection and goes back to that tool, and otherwise it commits
    // what was selected and starts a new band.
    ZVImage *image = surface->image;
    int32_t rx = surface->px - surface->origin.x, ry = surface->py - surface->origin.y;
    if (ZVImagePaintHasSelection(surface))
    {
        if (ZVRectangleContainsPoint(surface->selection, rx, ry))
        {
            // Pointer and anchor start equal and snapped, so the first SelectMove measures its
            // distance from here and does not jump.
            Snap(surface->px, surface->py);
            surface->ax = surface->px, surface->ay = surface->py;
            ZVImagePaintBeginMove(surface);
            return;
        }
        // The press that dismisses the selection is used up by that. It starts no new selection,
        // because the tool has just changed.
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
    // The new selection starts as one pixel at the anchor, in surface coordinates. A click without
    // a drag leaves it at this size, and SelectRelease then commits it for being under 3 pixels.
    surface->selection = {int16_t(surface->px - surface->origin.x), int16_t(surface->py - surface->origin.y), 1, 1};
    surface->state |= kZVPaintSelectionShown | kZVPaintDragging;
    // Recorded so that a press with the select tool on another image can find this one and finish
    // its editing first.
    ZVPaintState.selection_image = image;
    ZVImagePaintScheduleAnts(image, ZVMoveSpeed);
}

// The selection follows the pointer but stays inside the surface; the anchor takes only the
// part of the move that happened, so the selection keeps its offset to the pointer.
void SelectMove(ZVImagePaintSurface *surface)
{
    // Snapping comes before the distance is taken, so the selection moves in the same grid steps
    // as the anchor.
    Snap(surface->px, surface->py);
    ZVRectangle old = surface->selection;
    int32_t sw = int32_t(surface->surface->width), sh = int32_t(surface->surface->height);
    int32_t w = old.width, h = old.height;
    int32_t x = old.x + (surface->px - surface->ax), y = old.y + (surface->py - surface->ay);
    // The limits work for both sizes of selection. On a surface 100 wide, a selection 30 wide may
    // lie from 0 to 70. One 140 wide, larger than the surface, may lie from -40 to 0, so it can be
    // shifted to show its other parts.
    x = std::max(std::min(0, sw - w), std::min(x, std::max(0, sw - w)));
    y = std::max(std::min(0, sh - h), std::min(y, std::max(0, sh - h)));
    // At x 60 with a limit of 70, a pointer move of 20 shifts the selection and the anchor by 10.
    // The 10 left over stays as the distance between anchor and pointer, so on the way back the
    // selection stays put until the pointer has made that up.
    surface->ax = int16_t(surface->ax + (x - old.x));
    surface->ay = int16_t(surface->ay + (y - old.y));
    surface->selection.x = int16_t(x);
    surface->selection.y = int16_t(y);
    // The union covers both the place left and the place taken, and the extra pixel on each side
    // takes in an outline drawn just outside the rectangle.
    ZVImagePaintRedrawSurfaceRect(surface, ZVRectangleInset(ZVRectangleUnion(old, surface->selection), -1));
}

void SelectSize(ZVImagePaintSurface *surface)
{
    Snap(surface->px, surface->py);
    // Squaring works on local copies, so the stored pointer stays where the user has it and
    // letting go of shift brings the free rectangle back at the next motion.
    int16_t px = surface->px, py = surface->py;
    if (Shift())
        MakeSquare(surface->ax, surface->ay, px, py);
    int32_t ax = surface->ax, ay = surface->ay;
    // The anchor becomes the centre by mirroring the pointer through it: an anchor at 50 and a
    // pointer at 70 give an opposite corner at 30, so the band runs from 30 to 70.
    if (ZVCentered)
        ax = 2 * ax - px, ay = 2 * ay - py;
    ZVRectangle band = ZVRectangleFromPoints(ax, ay, px, py);
    // The band is still in card coordinates here, as is the origin. It has to be cut to the image
    // before the offset below turns it into surface coordinates.
    band = ZVRectangleIntersect(band, surface->origin);
    ZVRectangle old = surface->selection;
    surface->selection = ZVRectangleOffset(band, -surface->origin.x, -surface->origin.y);
    ZVImagePaintRedrawSurfaceRect(surface, ZVRectangleInset(ZVRectangleUnion(old, surface->selection), -1));
}

void SelectRelease(ZVImagePaintSurface *surface)
{
    // Ends both kinds of select drag: ToolRelease has already cleared the dragging flag, and this
    // clears the moving one. The size test follows a move as well as a sizing drag. A selection 2
    // wide and 50 high is committed, one of 3 by 3 stays.
    surface->state &= ~kZVPaintMoving;
    if (ZVImagePaintHasSelection(surface) && (surface->selection.width < 3 || surface->selection.height < 3))
        ZVImagePaintCommitSelection(surface);
}


// ---- Strokes and fills ----

constexpr uint32_t kImageStatePolygon = 0x20000;

ZVRectangle WholeSurface(ZVImagePaintSurface *surface)
{
    return {0, 0, uint16_t(surface->surface->width), uint16_t(surface->surface->height)};
}

// A drawing context over the surface's premultiplied pixels, with the pattern it holds.
struct Drawing
{
    // Slot 0 of both arrays belongs to the stroke and slot 1 to the fill. A slot may be set once
    // per drawing, since setting it again would overwrite a reference and a lock that
    // ReleaseDrawing has to give back.
    ZVGfxContext *context = nullptr;
    ZVPatternRef patterns[2] = {nullptr, nullptr};
    ZVGfxImage *pattern_images[2] = {nullptr, nullptr};
};

// On false there is nothing to release, and callers leave without calling EndDrawing. On true the
// context draws on the surface's own pixel memory, so the bitmap must not be freed or replaced
// until EndDrawing.
bool BeginDrawing(ZVImagePaintSurface *surface, Drawing &r_drawing)
{
    ZVImageBitmap *bitmap = surface->surface;
    return ZVGfxContextCreateWithPixels(bitmap->width, bitmap->height, bitmap->stride, bitmap->pixels, true,
                                        r_drawing.context);
}

void ReleaseDrawing(Drawing &drawing)
{
    // A pattern's image is unlocked before the reference to the pattern is dropped, because the
    // unlock still needs the pattern. The slots are independent, so a drawing may hold a pattern
    // for the stroke, the fill, both or neither.
    for (int i = 0; i < 2; i++)
    {
        if (drawing.pattern_images[i] != nullptr)
            ZVImagePatternUnlock(drawing.patterns[i], drawing.pattern_images[i]);
        ZVPatternCacheRelease(drawing.patterns[i]);
    }
    ZVGfxContextRelease(drawing.context);
}

void EndDrawing(ZVImagePaintSurface *surface, Drawing &drawing)
{
    // The transparency check reads the finished pixels, so it comes after the context is released.
    // Drawing may have changed whether the bitmap has transparent pixels, and the bitmap keeps
    // that as a property.
    ReleaseDrawing(drawing);
    ZVImageBitmapCheckTransparency(surface->surface);
}

// The colour, or the pattern image id when one is set; slot 0 strokes, slot 1 fills.
void SetPaint(ZVImagePaintSurface *surface, Drawing &drawing, int slot, const ZVEngineColor &color, uint16_t pattern)
{
    bool stroke = slot == 0;
    // A drag begun with button 3 takes precedence over pattern and colour alike, so no pattern is
    // acquired for it.
    if (ZVPaintState.secondary)
    {
        if (stroke)
            ZVGfxContextSetStrokeRGBAColor(drawing.context, 0, 0, 0, 0);
        else
            ZVGfxContextSetFillRGBAColor(drawing.context, 0, 0, 0, 0);
        return;
    }
    if (pattern != 0)
    {
        ZVPatternRef found = ZVThePatternCache.Get().Acquire(pattern, surface->image);
        ZVGfxImage *image = nullptr;
        ZVGfxAffineTransform transform;
        if (found != nullptr &&
            ZVImagePatternLockForDrawing(found, ZVGfxContextGetDeviceTransform(drawing.context), image, transform))
        {
            // From here the drawing owns the pattern reference and the image lock. Both must last
            // until the path has been painted, which is why they are given back in ReleaseDrawing
            // and not here.
            drawing.patterns[slot] = found;
            drawing.pattern_images[slot] = image;
            if (stroke)
                ZVGfxContextSetStrokePattern(drawing.context, image, transform, ZVImagePatternGetFilterQuality(found));
            else
                ZVGfxContextSetFillPattern(drawing.context, image, transform, ZVImagePatternGetFilterQuality(found));
            return;
        }
        // The pattern was not found or its image could not be locked. The reference is dropped and
        // the plain colour below is used, so a missing pattern still leaves a mark.
        ZVPatternCacheRelease(found);
    }
    // Colour channels are 16 bits wide and the context takes 0 to 1: 65535 becomes 1 and 13107
    // becomes 0.2.
    float r = color.red / 65535.0f, g = color.green / 65535.0f, b = color.blue / 65535.0f;
    if (stroke)
        ZVGfxContextSetStrokeRGBAColor(drawing.context, r, g, b, 1);
    else
        ZVGfxContextSetFillRGBAColor(drawing.context, r, g, b, 1);
}

void SetStrokeStyle(ZVImagePaintSurface *surface, Drawing &drawing)
{
    ZVGfxContext *context = drawing.context;
    uint32_t count = 0;
    int32_t *lengths = nullptr;
    // An empty dash list, or one that does not parse to at least one number, leaves the stroke
    // solid.
    if (ZVDashes != nullptr && !ZVStringIsEmpty(ZVDashes) && ZVSplitIntegerList(ZVDashes, ',', count, lengths) &&
        count != 0)
    {
        float floats[64];
        // The local array holds 64 lengths, and a longer list is cut to its first 64.
        uint32_t n = std::min<uint32_t>(count, 64);
        for (uint32_t i = 0; i < n; i++)
            floats[i] = float(lengths[i]);
        ZVGfxContextSetStrokeDashes(context, 0, floats, n);
    }
    ZVMemoryDeallocate(lengths);
    if (ZVRoundEnds)
        ZVGfxContextSetStrokeCapStyle(context, 1);
    else
    {
        ZVGfxContextSetStrokeCapStyle(context, 2);
        ZVGfxContextSetStrokeJoinStyle(context, 2);
        ZVGfxContextSetStrokeMiterLimit(context, 1);
    }
    // A line size of 0 strokes at width 1. This matters for lines, polygons and curves, which are
    // stroked whatever the size. DrawShape leaves out the outline of the other shapes at size 0
    // and never gets here for them.
    ZVGfxContextSetStrokeWidth(context, ZVLineSize != 0 ? float(ZVLineSize) : 1.0f);
    // Holding this modifier strokes with the brush's colour and pattern in place of the pen's. It
    // is read at each stroke, so pressing it during a drag changes the next redraw of the band.
    bool option = (ZVDisplayQueryModifiers() & 4) != 0;
    SetPaint(surface, drawing, 0, option ? ZVBrushColor : ZVPenColor, option ? ZVBrushPattern : ZVPenPattern);
}

// How far a stroke can reach beyond its path: half the line size, plus one pixel for rounding and
// soft edges. A line size of 5 gives 3.
int32_t Grow() { return ZVLineSize / 2 + 1; }

// The part of a rectangle (surface coordinates) inside the surface.
ZVRectangle Clipped(ZVImagePaintSurface *surface, ZVRectangle rect)
{
    return ZVRectangleIntersect(rect, WholeSurface(surface));
}

void Restore(ZVImagePaintSurface *surface, ZVRectangle area)
{
    // Clipping comes first because the same coordinates address both bitmaps, and the grown area
    // often reaches past the edge. Without a before-drag copy nothing is put back.
    area = Clipped(surface, area);
    if (surface->before_drag != nullptr && area.width != 0 && area.height != 0)
        ZVImageBitmapCopyRect(surface->before_drag, surface->surface, area.x, area.y, area.x, area.y, area.width,
                              area.height);
}

// The rubber band: the pointer constrained, the shape rectangle renewed and what the previous
// one covered put back from the copy taken when the drag began.
void RubberBand(ZVImagePaintSurface *surface, uint32_t tool, int32_t &r_ax, int32_t &r_ay)
{
    Snap(surface->px, surface->py);
    // The constrained point is kept apart from the pointer, so that constraining twice (motion,
    // then release) gives the same point.
    int16_t px = surface->px, py = surface->py;
    // These start as the card coordinates of the anchor. The stored anchor is left alone, so
    // centring can be worked out afresh at each motion.
    int32_t ax = surface->ax, ay = surface->ay;
    bool segment = tool == kZVToolLine || tool == kZVToolPolygon;
    if (Shift())
    {
        if (segment)
        {
            double dx = px - ax, dy = py - ay;
            double d = std::sqrt(dx * dx + dy * dy), phi = std::atan2(dy, dx);
            double step = 2 * M_PI / (ZVSlices != 0 ? ZVSlices : 16);
            // Adding half a step before the floor rounds to the nearest direction. With 16 slices
            // the step is 22.5 degrees: a pointer 100,30 from the anchor lies at about 16.7
            // degrees and goes to 22.5. Its distance of about 104.4 is kept, which gives 96,39
            // after truncation.
            double snapped = std::floor((phi + step / 2) / step) * step;
            px = int16_t(ax + int32_t(std::trunc(d * std::cos(snapped))));
            py = int16_t(ay + int32_t(std::trunc(d * std::sin(snapped))));
        }
        else
            MakeSquare(surface->ax, surface->ay, px, py);
    }
    // Mirrors the anchor so that the shape grows both ways from it. A polygon's side has to start
    // at its last vertex, so it is left out.
    if (ZVCentered && tool != kZVToolPolygon)
        ax = 2 * ax - px, ay = 2 * ay - py;
    ZVRectangle shape = ZVRectangleOffset(ZVRectangleFromPoints(ax, ay, px, py), -surface->origin.x,
                                          -surface->origin.y);
    // The area joins the old band with the new one, so one restore removes the old and one redraw
    // shows both changes. The stroke's reach is added on all sides, and the right and bottom edges
    // get one pixel more.
    ZVRectangle area = ZVRectangleInset(ZVRectangleUnion(ZVPaintState.shape, shape), -Grow());
    area.width = uint16_t(area.width + 1), area.height = uint16_t(area.height + 1);
    // The old band must be gone before the caller draws the new one, or the bands of successive
    // motions would pile up in the pixels.
    Restore(surface, area);
    ZVImagePaintRedrawSurfaceRect(surface, Clipped(surface, area));
    // Stored only after the union above has used the previous rectangle. The next call needs this
    // one to know what to put back.
    ZVPaintState.shape = shape;
    ZVPaintState.band_x = px, ZVPaintState.band_y = py;
    // The answered anchor is in surface coordinates and already mirrored when centring, while
    // band_x and band_y stay in card coordinates.
    r_ax = ax - surface->origin.x, r_ay = ay - surface->origin.y;
}

// Takes surface coordinates and asks for no redraw. During a drag the callers see to that, through
// RubberBand or RedrawAround.
void StrokeLine(ZVImagePaintSurface *surface, float x1, float y1, float x2, float y2)
{
    Drawing drawing;
    if (!BeginDrawing(surface, drawing))
        return;
    SetStrokeStyle(surface, drawing);
    ZVGfxContextBeginPath(drawing.context);
    ZVGfxContextMoveTo(drawing.context, x1, y1);
    ZVGfxContextLineTo(drawing.context, x2, y2);
    ZVGfxContextStroke(drawing.context);
    EndDrawing(surface, drawing);
}

// The regular polygon's vertices about the anchor; the first is the pointer unless shift snaps
// its angle. Answers their bounds.
ZVRectangle RegularPolygon(ZVImagePaintSurface *surface, ZVGfxPoint *points, uint32_t count)
{
    double ax = surface->ax - surface->origin.x, ay = surface->ay - surface->origin.y;
    double dx = surface->px - surface->ax, dy = surface->py - surface->ay;
    // With the pointer on the anchor the radius is 0, and the points all fall on the anchor.
    double r = std::sqrt(dx * dx + dy * dy), t = dx == 0 && dy == 0 ? 0 : std::atan2(dy, dx);
    if (Shift())
    {
        double step = 2 * M_PI / (ZVSlices != 0 ? ZVSlices : 16);
        // Only the direction is snapped, to the nearest slice; the radius stays the pointer's
        // distance.
        t = std::floor(t / step + 0.5) * step;
        points[0] = {float(ax + std::trunc(r * std::cos(t))), float(ay + std::trunc(r * std::sin(t)))};
    }
    else
        points[0] = {float(ax + dx), float(ay + dy)};
    int32_t left = int32_t(points[0].x), right = left, top = int32_t(points[0].y), bottom = top;
    for (uint32_t i = 1; i < count; i++)
    {
        // The vertices are spread evenly around the circle from the starting angle. With 4 sides
        // and the pointer 30,0 from the anchor they lie at 30,0, then 0,30, then -30,0 and 0,-30.
        double angle = t + i * 2 * M_PI / count;
        points[i] = {float(ax + std::trunc(r * std::cos(angle))), float(ay + std::trunc(r * std::sin(angle)))};
        left = std::min(left, int32_t(points[i].x)), right = std::max(right, int32_t(points[i].x));
        top = std::min(top, int32_t(points[i].y)), bottom = std::max(bottom, int32_t(points[i].y));
    }
    return ZVRectangleFromPoints(left, top, right, bottom);
}

// Rectangle, rounded rectangle, oval and regular polygon: filled when "filled", stroked unless
// the line size is 0.
void DrawShape(ZVImagePaintSurface *surface, uint32_t tool, int32_t ax, int32_t ay)
{
    ZVGfxPoint points[256];
    // At least 3 sides make a polygon, and at most 256 fit the array above.
    uint32_t sides = std::min<uint32_t>(std::max<uint32_t>(ZVPolySides, 3), 256);
    // The regular polygon does not go through RubberBand, as its bounds depend on its vertices. It
    // therefore does the same work here: put back what the old bounds covered, ask for a redraw
    // and store the new bounds for next time.
    if (tool == kZVToolRegularPolygon)
    {
        ZVRectangle bounds = RegularPolygon(surface, points, sides);
        ZVRectangle area = ZVRectangleInset(ZVRectangleUnion(ZVPaintState.shape, bounds), -Grow());
        Restore(surface, area);
        ZVImagePaintRedrawSurfaceRect(surface, Clipped(surface, area));
        ZVPaintState.shape = bounds;
    }
    Drawing drawing;
    if (!BeginDrawing(surface, drawing))
        return;
    ZVGfxContext *context = drawing.context;
    // Read after the polygon branch, which may just have replaced it. For the other shapes
    // RubberBand or BeginShapeDrag has set it beforehand.
    ZVRectangle shape = ZVPaintState.shape;
    float x = shape.x, y = shape.y, w = shape.width, h = shape.height;
    // Run once for the fill and again for the stroke, each time beginning a new path. The passed
    // ax and ay matter for a line alone, whose direction a rectangle cannot tell.
    auto add_path = [&]() {
        ZVGfxContextBeginPath(context);
        switch (tool)
        {
        case kZVToolLine:
            ZVGfxContextMoveTo(context, float(ax), float(ay));
            ZVGfxContextLineTo(context, float(ZVPaintState.band_x - surface->origin.x),
                               float(ZVPaintState.band_y - surface->origin.y));
            break;
        case kZVToolRectangle: ZVGfxContextAddRectangle(context, {x, y, w, h}); break;
        case kZVToolRoundRect:
            ZVGfxContextAddRoundedRectangle(context, {x, y, w, h}, float(ZVRoundHeight), float(ZVRoundHeight));
            break;
        case kZVToolOval:
        {
            // The angles are mirrored: the sector runs from 360 less both angles to 360 less the
            // start angle. A start of 30 with an arc of 90 is drawn from 240 to 330.
            float start = float(360 - int32_t(ZVStartAngle) - int32_t(ZVArcAngle));
            float cx = x + w / 2, cy = y + h / 2;
            // A full turn is drawn as an ellipse, since a sector would add the two straight edges
            // to the centre. An arc of 0 is not a full turn and goes to the sector branch.
            if (ZVArcAngle != 0 && ZVArcAngle % 360 == 0)
                ZVGfxContextAddEllipse(context, cx, cy, w, h);
            else
            {
                ZVGfxContextMoveTo(context, cx, cy);
                ZVGfxContextAddSector(context, cx, cy, w, h, start, start + float(ZVArcAngle));
                ZVGfxContextCloseSubpath(context);
            }
            break;
        }
        case kZVToolRegularPolygon: ZVGfxContextAddPolygon(context, points, sides); break;
        default: break;
        }
    };
    // The fill comes first so that the outline lies on top of it, with its inner half not covered.
    if (tool != kZVToolLine && ZVFilled)
    {
        add_path();
        SetPaint(surface, drawing, 1, ZVBrushColor, ZVBrushPattern);
        ZVGfxContextFill(context);
    }
    if (tool == kZVToolLine || ZVLineSize != 0)
    {
        add_path();
        SetStrokeStyle(surface, drawing);
        ZVGfxContextStroke(context);
    }
    EndDrawing(surface, drawing);
}

void BeginShapeDrag(ZVImagePaintSurface *surface)
{
    // Sets up what RubberBand relies on: a snapped anchor, a shape rectangle and band point at
    // that anchor, and a copy of the pixels. It must run before the tool draws anything, or the
    // copy would contain the first band and Restore would bring it back.
    surface->state |= kZVPaintDragging;
    Snap(surface->px, surface->py);
    surface->ax = surface->px, surface->ay = surface->py;
    ZVPaintState.shape = {int16_t(surface->px - surface->origin.x), int16_t(surface->py - surface->origin.y), 1, 1};
    ZVPaintState.band_x = surface->px, ZVPaintState.band_y = surface->py;
    // Scripted drags too: the rubber band puts back what it covered from this copy.
    ZVImageBitmapFree(surface->before_drag);
    // When the copy cannot be made the drag goes on without it, and Restore then does nothing.
    if (!ZVImageBitmapDuplicate(surface->surface, surface->before_drag))
        surface->before_drag = nullptr;
}

void EndShapeDrag(ZVImagePaintSurface *surface)
{
    // Dropping the copy makes the band last drawn permanent, as it is already in the surface's
    // pixels.
    ZVImageBitmapFree(surface->before_drag);
    surface->before_drag = nullptr;
}

void RedrawAround(ZVImagePaintSurface *surface, ZVRectangle rect)
{
    ZVImagePaintRedrawSurfaceRect(surface, Clipped(surface, ZVRectangleInset(rect, -Grow())));
}

// ---- Curve, polygon and pencil ----

bool AppendVertex(ZVImagePaintSurface *surface)
{
    ZVImagePaintState &paint = ZVPaintState;
    // Answers false without a list or when it is full. One place is always left free: a capacity
    // of 10 takes 9 vertices.
    if (paint.vertices == nullptr || paint.vertex_count + 1 >= paint.vertex_capacity)
        return false;
    paint.vertices[paint.vertex_count++] = {surface->px, surface->py};
    return true;
}

bool StartVertices(ZVImagePaintSurface *surface)
{
    ZVImagePaintState &paint = ZVPaintState;
    // A list left from an earlier curve or polygon is freed first. The list belongs to the shared
    // paint state, so there is one at a time for all images.
    ZVMemoryDeallocate(paint.vertices);
    paint.vertices = nullptr;
    paint.vertex_count = 0;
    uint16_t capacity = ZVDisplayCurrent != nullptr ? ZVDisplayCurrent->GetMaxPoints() : 3500;
    if (capacity < 2 || !ZVMemoryAllocate(size_t(capacity) * sizeof(ZVPoint), reinterpret_cast<void *&>(paint.vertices)))
    {
        paint.vertices = nullptr;
        return false;
    }
    paint.vertex_capacity = capacity;
    // The first vertex is the pointer as it stands. For a polygon BeginShapeDrag has snapped it
    // already; a curve starts at the unsnapped point.
    paint.vertices[0] = {surface->px, surface->py};
    paint.vertex_count = 1;
    return true;
}

void FinishVertices(ZVImagePaintSurface *surface)
{
    ZVImagePaintState &paint = ZVPaintState;
    if (paint.vertices != nullptr && paint.vertex_count != 0)
    {
        Drawing drawing;
        if (BeginDrawing(surface, drawing))
        {
            ZVGfxContext *context = drawing.context;
            // Closing and filling need at least three vertices. With two, or with filling off, the
            // path stays open and is only stroked.
            bool closed = ZVFilled && paint.vertex_count > 2;
            auto add_path = [&]() {
                ZVGfxContextBeginPath(context);
                for (uint16_t i = 0; i < paint.vertex_count; i++)
                {
                    float x = float(paint.vertices[i].x - surface->origin.x);
                    float y = float(paint.vertices[i].y - surface->origin.y);
                    if (i == 0)
                        ZVGfxContextMoveTo(context, x, y);
                    else
                        ZVGfxContextLineTo(context, x, y);
                }
                if (closed)
                    ZVGfxContextCloseSubpath(context);
            };
            if (closed)
            {
                add_path();
                SetPaint(surface, drawing, 1, ZVBrushColor, ZVBrushPattern);
                ZVGfxContextFill(context);
            }
            // The whole path is stroked again over the segments drawn during the drag, so that
            // corners are joined and dashes run on from one segment to the next.
            add_path();
            SetStrokeStyle(surface, drawing);
            ZVGfxContextStroke(context);
            EndDrawing(surface, drawing);
        }
    }
    // Runs even when nothing could be drawn. A null list is how the press handler and
    // ZVImagePaintPolygonActive know that no polygon is being built.
    ZVMemoryDeallocate(paint.vertices);
    paint.vertices = nullptr;
    paint.vertex_count = paint.vertex_capacity = 0;
    // The origin is the image's rectangle on the card, which this call takes, unlike
    // ZVImagePaintRedrawSurfaceRect with its surface coordinates.
    if (surface->image != nullptr)
        ZVControlLayerRedrawRect(surface->image, surface->origin);
}

void PencilSegment(ZVImagePaintSurface *surface)
{
    Drawing drawing;
    if (!BeginDrawing(surface, drawing))
        return;
    ZVGfxContext *context = drawing.context;
    // The pencil uses the plain pen colour and leaves pattern, dashes and line size aside, so it
    // does not go through SetStrokeStyle.
    if (ZVPaintState.secondary)
        ZVGfxContextSetStrokeRGBAColor(context, 0, 0, 0, 0);
    else
        ZVGfxContextSetStrokeRGBAColor(context, ZVPenColor.red / 65535.0f, ZVPenColor.green / 65535.0f,
                                       ZVPenColor.blue / 65535.0f, 1);
    ZVGfxContextSetStrokeWidth(context, 0);
    // The segment runs from the anchor to the pointer. The motion handler moves the anchor up
    // afterwards, so that successive segments meet.
    float x1 = float(surface->ax - surface->origin.x), y1 = float(surface->ay - surface->origin.y);
    float x2 = float(surface->px - surface->origin.x), y2 = float(surface->py - surface->origin.y);
    ZVGfxContextBeginPath(context);
    ZVGfxContextMoveTo(context, x1, y1);
    ZVGfxContextLineTo(context, x2, y2);
    ZVGfxContextStroke(context);
    EndDrawing(surface, drawing);
    ZVImagePaintRedrawSurfaceRect(surface, Clipped(surface, ZVRectangleFromPoints(int32_t(x1), int32_t(y1),
                                                                                  int32_t(x2), int32_t(y2))));
}

void BucketFill(ZVImagePaintSurface *surface)
{
    int32_t x = surface->px - surface->origin.x, y = surface->py - surface->origin.y;
    // The order matters: a press outside the surface leaves before a mask is made, so there is
    // nothing to free on this path.
    if (!ZVRectangleContainsPoint(WholeSurface(surface), x, y) || !ZVImagePaintCreateMask(surface))
        return;
    // The fill spreads from the pressed pixel, then the paint goes through the mask, which is
    // freed at once. The brush, by contrast, keeps its mask from press to release.
    ZVImagePaintScanFill(surface, x, y);
    ZVImagePaintThroughMask(surface, ZVPaintState.secondary);
    ZVImagePaintFreeMask(surface);
    if (surface->image != nullptr)
        ZVControlLayerRedrawRect(surface->image, surface->origin);
}

// A polygon holds the pointer for the image's window while it is built, so that presses and
// moves outside the window still reach it.
void SetPolygonState(ZVImagePaintSurface *surface, bool active)
{
    if (surface->image == nullptr)
        return;
    // This bit belongs to the image's own state. kZVPaintDragging has the same value but lives in
    // the surface's state, so the two must not be mixed up.
    if (active)
        surface->image->state |= kImageStatePolygon;
    else
        surface->image->state &= ~kImageStatePolygon;
    if (ZVDisplayCurrent == nullptr)
        return;
    // The grab made when a polygon starts is given back by the call with false from ToolRelease. A
    // way of ending the polygon that skipped it would leave the pointer held.
    ZVStack *stack = surface->image != nullptr ? surface->image->getstack() : nullptr;
    if (active)
        ZVDisplayCurrent->GrabPointer(stack != nullptr ? stack->window : nullptr);
    else
        ZVDisplayCurrent->UngrabPointer();
}

// ---- Press, motion and release by tool ----

void ToolPress(ZVImagePaintSurface *surface, uint32_t tool)
{
    ZVImage *image = surface->image;
    ZVPaintState.pressed_image = image;
    surface->ax = surface->px, surface->ay = surface->py;
    // There is one paint selection for the whole engine, so a selection in another image is
    // finished before this image can start its own.
    if (tool == kZVToolSelect && ZVPaintState.selection_image != nullptr && ZVPaintState.selection_image != image)
        ZVImageFinishEditing(ZVPaintState.selection_image);
    surface->state |= kZVPaintChanged;
    // The undo copy has to be taken before the tool touches a pixel. A scripted drag keeps the
    // copy it finds.
    if (!ScriptedDrag())
        ZVImagePaintRenewUndo(surface);
    switch (tool)
    {
    case kZVToolBrush:
    case kZVToolEraser:
    case kZVToolSpray:
        // Without a mask the dragging flag stays clear, so later motions are not taken as part of
        // a stroke.
        if (!ZVImagePaintCreateMask(surface))
            return;
        ZVImagePaintStampStroke(surface, tool, ZVPaintState.secondary);
        surface->state |= kZVPaintDragging;
        break;
    // The bucket does all its work on the press and sets no dragging flag, so moving and releasing
    // do nothing more for it.
    case kZVToolBucket: BucketFill(surface); break;
    case kZVToolLine:
    case kZVToolOval:
    case kZVToolRectangle:
    case kZVToolRegularPolygon:
    case kZVToolRoundRect:
        BeginShapeDrag(surface);
        DrawShape(surface, tool, surface->ax - surface->origin.x, surface->ay - surface->origin.y);
        RedrawAround(surface, ZVPaintState.shape);
        break;
    case kZVToolPencil:
        surface->state |= kZVPaintDragging;
        PencilSegment(surface);
        break;
    case kZVToolPolygon:
        BeginShapeDrag(surface);
        // Remembered because a press with the other button ends the polygon.
        ZVPaintState.polygon_button = ZVPaintState.secondary ? 3 : 1;
        StrokeLine(surface, float(surface->ax - surface->origin.x), float(surface->ay - surface->origin.y),
                   float(surface->px - surface->origin.x), float(surface->py - surface->origin.y));
        // Comes after BeginShapeDrag, which snaps the pointer that becomes the first vertex.
        StartVertices(surface);
        SetPolygonState(surface, true);
        break;
    case kZVToolCurve:
        // A curve needs no before-drag copy, as its segments are only added and never taken back.
        // Without a vertex list there is no drag at all.
        if (StartVertices(surface))
            surface->state |= kZVPaintDragging;
        break;
    case kZVToolSelect: SelectPress(surface); break;
    default: break;
    }
}

void ToolMotion(ZVImagePaintSurface *surface, uint32_t tool)
{
    int32_t ax = 0, ay = 0;
    switch (tool)
    {
    case kZVToolBrush:
    case kZVToolEraser:
    case kZVToolSpray:
        ZVImagePaintStampStroke(surface, tool, ZVPaintState.secondary);
        // Moved up only after the stroke has been stamped, since until then the anchor still marks
        // where the previous motion ended.
        surface->ax = surface->px, surface->ay = surface->py;
        break;
    case kZVToolCurve:
    {
        ZVImagePaintState &paint = ZVPaintState;
        if (paint.vertices == nullptr || paint.vertex_count == 0)
            break;
        // Copied before the append, which makes the current pointer the last vertex. When the list
        // is full the curve stops growing and nothing more is drawn.
        ZVPoint last = paint.vertices[paint.vertex_count - 1];
        if (!AppendVertex(surface))
            break;
        StrokeLine(surface, float(last.x - surface->origin.x), float(last.y - surface->origin.y),
                   float(surface->px - surface->origin.x), float(surface->py - surface->origin.y));
        RedrawAround(surface, ZVRectangleOffset(ZVRectangleFromPoints(last.x, last.y, surface->px, surface->py),
                                                -surface->origin.x, -surface->origin.y));
        break;
    }
    case kZVToolLine:
        // RubberBand has to come first: it clears the old line and sets the band point that
        // DrawShape uses as the line's end.
        RubberBand(surface, tool, ax, ay);
        DrawShape(surface, tool, ax, ay);
        break;
    case kZVToolPolygon:
        RubberBand(surface, tool, ax, ay);
        // The band runs from the last vertex, kept in the anchor, to the constrained pointer. It
        // is provisional until a press makes it a side.
        StrokeLine(surface, float(surface->ax - surface->origin.x), float(surface->ay - surface->origin.y),
                   float(ZVPaintState.band_x - surface->origin.x), float(ZVPaintState.band_y - surface->origin.y));
        break;
    case kZVToolOval:
    case kZVToolRectangle:
    case kZVToolRoundRect:
        RubberBand(surface, tool, ax, ay);
        DrawShape(surface, tool, ax, ay);
        break;
    case kZVToolRegularPolygon: DrawShape(surface, tool, 0, 0); break;
    case kZVToolPencil:
        PencilSegment(surface);
        surface->ax = surface->px, surface->ay = surface->py;
        break;
    case kZVToolSelect:
        // The moving flag tells the two select drags apart; without it the drag is sizing a new
        // selection.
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
    case kZVToolBrush:
    case kZVToolEraser:
    case kZVToolSpray: ZVImagePaintFreeMask(surface); break;
    case kZVToolLine:
        // The last line is drawn once more at the release point. With button 3 this is left out,
        // and what the last motion drew stays.
        if (!ZVPaintState.secondary)
        {
            int32_t ax = 0, ay = 0;
            RubberBand(surface, tool, ax, ay);
            DrawShape(surface, tool, ax, ay);
        }
        EndShapeDrag(surface);
        break;
    case kZVToolOval:
    case kZVToolRectangle:
    case kZVToolRegularPolygon:
    case kZVToolRoundRect:
    {
        int32_t ax = 0, ay = 0;
        // DrawShape clears the regular polygon's old outline itself, so the rubber band is not
        // needed for it.
        if (tool != kZVToolRegularPolygon)
            RubberBand(surface, tool, ax, ay);
        DrawShape(surface, tool, ax, ay);
        EndShapeDrag(surface);
        break;
    }
    case kZVToolPolygon:
        EndShapeDrag(surface);
        SetPolygonState(surface, false);
        FinishVertices(surface);
        break;
    case kZVToolCurve: FinishVertices(surface); break;
    case kZVToolSelect: SelectRelease(surface); break;
    default: break;
    }
}
} // namespace

// The target is a bitmap of the caller's own choosing; the surface serves only to find the image
// that a pattern id is looked up from. The brush paint covers the target's full size, and false
// means that no context could be made.
bool ZVImagePaintFillWithBrush(ZVImagePaintSurface *surface, ZVImageBitmap *target)
{
    Drawing drawing;
    if (!ZVGfxContextCreateWithPixels(target->width, target->height, target->stride, target->pixels, true,
                                      drawing.context))
        return false;
    SetPaint(surface, drawing, 1, ZVBrushColor, ZVBrushPattern);
    ZVGfxContextBeginPath(drawing.context);
    ZVGfxContextAddRectangle(drawing.context, {0, 0, float(target->width), float(target->height)});
    ZVGfxContextFill(drawing.context);
    // Released without EndDrawing, whose transparency check is for the surface's bitmap and not
    // for this target.
    ReleaseDrawing(drawing);
    return true;
}

// Holds the same tools as the cases of ToolPress. A tool added to one has to be added to the
// other.
bool ZVImagePaintToolEdits(uint32_t tool)
{
    switch (tool)
    {
    case kZVToolBrush:
    case kZVToolBucket:
    case kZVToolCurve:
    case kZVToolEraser:
    case kZVToolLine:
    case kZVToolOval:
    case kZVToolPencil:
    case kZVToolPolygon:
    case kZVToolRectangle:
    case kZVToolRegularPolygon:
    case kZVToolRoundRect:
    case kZVToolSelect:
    case kZVToolSpray: return true;
    default: return false;
    }
}

bool ZVImagePaintMouseDown(ZVImagePaintSurface *surface, uint16_t button)
{
    if (surface == nullptr || (button != 1 && button != 3))
        return false;
    // Takes no position: the press happens at the pointer stored by the last
    // ZVImagePaintMouseMove, so the caller has to report the move first.
    bool active = Dragging(surface) || (surface->state & kZVPaintMoving) != 0;
    // Decided by the press that starts a drag. Button 3 pressed during a polygon ends it or adds a
    // vertex, but does not change its paint.
    if (button == 3 && !active)
        ZVPaintState.secondary = true;
    if (!active)
    {
        ToolPress(surface, ToolOf(surface));
        return true;
    }
    // For the other tools a second button pressed during a drag is taken and ignored.
    if (ToolOf(surface) != kZVToolPolygon || ZVPaintState.vertices == nullptr)
        return true;
    // A polygon being built: a press on its first vertex or with the other button ends it.
    ZVPoint first = ZVPaintState.vertices[0];
    // RubberBand snaps the stored pointer at each motion, so this compares two snapped points and
    // the pointer can land exactly on the first vertex.
    if ((first.x == surface->px && first.y == surface->py) || button != ZVPaintState.polygon_button)
    {
        // Pressing on the first vertex adds it again, so A, B, C becomes A, B, C, A and the
        // outline closes even when not filled. Ending with the other button adds no vertex.
        if (first.x == surface->px && first.y == surface->py)
            AppendVertex(surface);
        ToolRelease(surface, kZVToolPolygon);
        ZVPaintState.secondary = false;
        return true;
    }
    if (AppendVertex(surface))
    {
        // The side just fixed is in the surface's pixels, and the fresh copy takes it in. With the
        // old copy the next rubber band would wipe it out where it passes over it. The anchor then
        // moves to the new vertex, where the next side starts.
        ZVImageBitmapFree(surface->before_drag);
        if (!ZVImageBitmapDuplicate(surface->surface, surface->before_drag))
            surface->before_drag = nullptr;
        surface->ax = surface->px, surface->ay = surface->py;
    }
    return true;
}

bool ZVImagePaintMouseMove(ZVImagePaintSurface *surface, int16_t x, int16_t y)
{
    if (surface == nullptr)
        return false;
    // Stored before anything else, even when no drag is running, because the next press reads its
    // position from here.
    surface->px = x, surface->py = y;
    uint32_t tool = ToolOf(surface);
    if (Dragging(surface) || (surface->state & kZVPaintMoving) != 0)
    {
        ToolMotion(surface, tool);
        return true;
    }
    if (ZVImagePaintHasSelection(surface))
    {
        // The select tool keeps its selection while the pointer just moves. With another tool now
        // chosen the selection is committed, and the move is answered as not taken.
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
    if (tool == kZVToolBrowse || tool == kZVToolHelp || tool == kZVToolImage || tool == kZVToolPointer)
        return false;
    // Letting go of the button does not end a polygon, which goes on from press to press. This
    // leaves before the secondary flag is cleared, so the sides keep the paint the polygon began
    // with.
    if (tool == kZVToolPolygon)
        return true;
    if (Dragging(surface) || (surface->state & kZVPaintMoving) != 0)
        ToolRelease(surface, tool);
    // Cleared even when no drag was running, which is how a bucket fill with button 3 gives the
    // flag back.
    ZVPaintState.secondary = false;
    return true;
}

bool ZVImagePaintDoubleClick(ZVImagePaintSurface *surface, uint16_t button)
{
    // Button 1 ends any polygon being built, button 3 only one that was begun with it. No vertex
    // is added here; the path ends at the last one stored.
    if (surface == nullptr || !Dragging(surface) || ToolOf(surface) != kZVToolPolygon ||
        !(button == 1 || (button == 3 && ZVPaintState.secondary)))
        return false;
    ToolRelease(surface, kZVToolPolygon);
    ZVPaintState.secondary = false;
    return true;
}

bool ZVImagePaintPolygonActive(ZVImagePaintSurface *surface, uint16_t button)
{
    return surface != nullptr && Dragging(surface) && ToolOf(surface) == kZVToolPolygon &&
           ZVPaintState.vertices != nullptr && button == ZVPaintState.polygon_button;
}

void ZVImagePaintEndDrag(ZVImagePaintSurface *surface)
{
    if (surface != nullptr)
        ToolRelease(surface, ToolOf(surface));
}
