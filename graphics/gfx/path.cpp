// Paths: reference-counted lists of moves, lines, cubic curves and closes in user space.
// Quadratic curves are kept as the cubics they equal, arcs and ellipses as cubic pieces of at
// most a quarter turn. A path is mutable while it is built and frozen once shared; building on a
// frozen path, or any failure, makes it invalid for good, and building on an invalid path does
// nothing. A line without a current point starts from the last move (the origin at first), as
// callers of such a layer expect, rather than becoming a move.
#include "graphics/gfx/gfx_internal.h"

#include "foundation/memory.h"

#include <cmath>

namespace
{
// The verb decides how many points count: one for a move or line, three for a cubic (two controls,
// then the end), none for a close. Readers must check the verb before touching points.
struct Element
{
    ZVGfxPathVerb verb;
    ZVGfxPoint points[3];
};
} // namespace

// Owns its element array. Append keeps move_point, current and has_current in step with the last
// element, so code that adds elements should go through it. Nothing here sets valid back to true
// once it is false.
struct ZVGfxPath
{
    Element *elements;
    uint32_t count;
    uint32_t capacity;
    ZVGfxPoint move_point; // where the current subpath started
    ZVGfxPoint current;
    bool has_current;
    bool valid;
    bool is_mutable;
    // Starts at 1. ZVGfxPathCopyAndRelease reads it to tell whether the caller is the only holder.
    int32_t references;
};

namespace
{
// Whether a building operation may change the path; a frozen path becomes invalid.
bool CanBuild(ZVGfxPath *path)
{
    if (path == nullptr || !path->valid)
        return false;
    // The valid flag belongs to the shared object, so building on a frozen path spoils it for each
    // holder, not only for the caller.
    if (!path->is_mutable)
    {
        path->valid = false;
        return false;
    }
    return true;
}

// Stores one element and moves the drawing position with it. Verbs other than close need at least
// one point, since the last one becomes the current point. Callers have already passed CanBuild,
// because mutability is not checked here.
bool Append(ZVGfxPath *path, ZVGfxPathVerb verb, const ZVGfxPoint *points, int count)
{
    // Room is requested for 8 elements at first and for double the capacity after that: 8, 16, 32.
    // The path's own capacity is updated only once the resize has succeeded.
    if (path->count == path->capacity)
    {
        uint32_t capacity = path->capacity;
        if (!ZVMemoryResizeArray(capacity < 8 ? 8 : capacity * 2, path->elements, capacity))
        {
            path->valid = false;
            return false;
        }
        path->capacity = capacity;
    }
    Element &element = path->elements[path->count++];
    element.verb = verb;
    for (int i = 0; i < count; i++)
        element.points[i] = points[i];
    if (verb == kZVGfxPathVerbMove)
        path->move_point = points[0];
    // A close returns to the start of its subpath and has_current stays true, so a line added
    // straight after a close starts there without a new move element.
    if (verb == kZVGfxPathVerbClose)
        path->current = path->move_point;
    else
        path->current = points[count - 1];
    path->has_current = true;
    return true;
}

bool Move(ZVGfxPath *path, ZVGfxPoint p) { return Append(path, kZVGfxPathVerbMove, &p, 1); }

// A segment always follows a move: without a current point the subpath starts at the last move.
bool EnsureStart(ZVGfxPath *path)
{
    // On a fresh path a single line therefore stores two elements, a move to move_point and the
    // line itself. After any successful Append this adds nothing.
    return path->has_current || Move(path, path->move_point);
}

bool Line(ZVGfxPath *path, ZVGfxPoint p) { return EnsureStart(path) && Append(path, kZVGfxPathVerbLine, &p, 1); }

bool Cubic(ZVGfxPath *path, ZVGfxPoint c1, ZVGfxPoint c2, ZVGfxPoint end)
{
    ZVGfxPoint points[3] = {c1, c2, end};
    return EnsureStart(path) && Append(path, kZVGfxPathVerbCubic, points, 3);
}

bool Close(ZVGfxPath *path)
{
    // Closing an empty path, or closing twice in a row, succeeds without storing anything and
    // leaves the path valid.
    if (path->count == 0 || path->elements[path->count - 1].verb == kZVGfxPathVerbClose)
        return true;
    return Append(path, kZVGfxPathVerbClose, nullptr, 0);
}

struct Ellipse
{
    float cx, cy, rx, ry;
    // The angle is the ellipse's parameter: 0 gives (cx + rx, cy) and 90 degrees gives (cx, cy +
    // ry). With unequal half-axes it is not the direction seen from the centre: for rx 2 and ry 1,
    // 45 degrees gives an offset of about (1.41, 0.71), which lies at about 27 degrees.
    ZVGfxPoint At(double radians) const
    {
        return {float(cx + rx * cos(radians)), float(cy + ry * sin(radians))};
    }
};

// The arc from start through sweep degrees, joined to the path by a move or by a line.
bool Arc(ZVGfxPath *path, const Ellipse &e, float start, float sweep, bool move)
{
    double t0 = double(start) * M_PI / 180;
    ZVGfxPoint first = e.At(t0);
    if (!(move ? Move(path, first) : Line(path, first)))
        return false;
    // Rounding up keeps each piece within a quarter turn: 90 degrees gives one piece, 100 gives
    // two of 50, 360 gives four. A sweep of 0 adds only the move or line to the first point.
    int pieces = int(ceil(fabs(double(sweep)) / 90));
    if (pieces == 0)
        return true;
    double step = double(sweep) * M_PI / 180 / pieces;
    // Length of the control arms as a fraction of the half-axes, about 0.5523 for a quarter turn.
    // A negative sweep makes step and k negative, which turns the arms round to match the
    // direction.
    double k = 4.0 / 3.0 * tan(step / 4);
    for (int i = 0; i < pieces; i++)
    {
        double a = t0 + step * i, b = a + step;
        ZVGfxPoint p0 = e.At(a), p1 = e.At(b);
        // The controls lie on the tangents at both ends, forward from p0 and backward from p1, so
        // neighbouring pieces join smoothly.
        ZVGfxPoint c1 = {float(p0.x - k * e.rx * sin(a)), float(p0.y + k * e.ry * cos(a))};
        ZVGfxPoint c2 = {float(p1.x + k * e.rx * sin(b)), float(p1.y - k * e.ry * cos(b))};
        if (!Cubic(path, c1, c2, p1))
            return false;
    }
    return true;
}

// Takes full width and height and halves them: 10 by 6 gives half-axes 5 and 3.
Ellipse EllipseOf(float cx, float cy, float width, float height) { return {cx, cy, width / 2, height / 2}; }

bool AddElements(ZVGfxPath *path, const ZVGfxPath *other)
{
    // Copied from a snapshot of the count, so a path may be added to itself.
    uint32_t count = other->count;
    for (uint32_t i = 0; i < count; i++)
    {
        // Taken by value, not by reference: when a path is added to itself, Append may move the
        // array being read.
        Element element = other->elements[i];
        int points = element.verb == kZVGfxPathVerbCubic ? 3 : element.verb == kZVGfxPathVerbClose ? 0 : 1;
        if (!Append(path, element.verb, element.points, points))
            return false;
    }
    return true;
}

// The caller receives the single first reference. On failure r_path is left untouched.
bool NewPath(bool is_mutable, ZVGfxPath *&r_path)
{
    ZVGfxPath *path;
    if (!ZVMemoryNew(path))
        return false;
    path->valid = true;
    path->is_mutable = is_mutable;
    path->references = 1;
    r_path = path;
    return true;
}

// Makes a separate path by replaying the elements, frozen or mutable as asked. An invalid source
// is refused, a half-filled copy is released, and r_copy is written only on success.
bool CopyContents(ZVGfxPath *path, bool is_mutable, ZVGfxPath *&r_copy)
{
    ZVGfxPath *copy;
    if (!ZVGfxPathIsValid(path) || !NewPath(true, copy))
        return false;
    if (!AddElements(copy, path))
    {
        ZVGfxPathRelease(copy);
        return false;
    }
    // Carries the drawing position over, so building on a mutable copy continues where the source
    // stopped.
    copy->move_point = path->move_point;
    copy->current = path->current;
    copy->has_current = path->has_current;
    copy->is_mutable = is_mutable;
    r_copy = copy;
    return true;
}
} // namespace

// ---- Lifetime and copies ------------------------------------------------------------------------

bool ZVGfxPathCreate(ZVGfxPath *&r_path) { return NewPath(true, r_path); }

ZVGfxPath *ZVGfxPathRetain(ZVGfxPath *path) { return ZVGfxRecordRetain(path); }

void ZVGfxPathRelease(ZVGfxPath *path)
{
    if (!ZVGfxRecordDropReference(path))
        return;
    // The array goes first, as its pointer lives in the path.
    ZVMemoryDeleteArray(path->elements);
    ZVMemoryDelete(path);
}

bool ZVGfxPathIsValid(ZVGfxPath *path) { return path != nullptr && path->valid; }
// Independent of validity: a mutable path that became invalid still answers true.
bool ZVGfxPathIsMutable(ZVGfxPath *path) { return path != nullptr && path->is_mutable; }

bool ZVGfxPathCopy(ZVGfxPath *path, ZVGfxPath *&r_copy)
{
    if (!ZVGfxPathIsValid(path))
        return false;
    // A frozen path can be shared by adding a reference. A mutable one needs a frozen duplicate,
    // or later building would change what the copy's holder sees.
    if (!path->is_mutable)
    {
        r_copy = ZVGfxPathRetain(path);
        return true;
    }
    return CopyContents(path, false, r_copy);
}

// On success the caller's reference to path is used up and r_copy holds one in its place. On
// failure the caller still owns path.
bool ZVGfxPathCopyAndRelease(ZVGfxPath *path, ZVGfxPath *&r_copy)
{
    if (!ZVGfxPathIsValid(path))
        return false;
    // The caller's reference simply passes to r_copy, so the count stays the same.
    if (!path->is_mutable)
    {
        r_copy = path;
        return true;
    }
    // With no other holder left to build on it, the path is frozen in place and no elements are
    // copied.
    if (path->references == 1)
    {
        path->is_mutable = false;
        r_copy = path;
        return true;
    }
    // Other holders may go on building, so they keep the mutable original. The release comes after
    // the copy has succeeded, so a failure costs the caller nothing.
    if (!CopyContents(path, false, r_copy))
        return false;
    ZVGfxPathRelease(path);
    return true;
}

// Duplicates the elements even when the source is frozen, since the result must be free to change.
bool ZVGfxPathMutableCopy(ZVGfxPath *path, ZVGfxPath *&r_copy) { return CopyContents(path, true, r_copy); }

bool ZVGfxPathMutableCopyAndRelease(ZVGfxPath *path, ZVGfxPath *&r_copy)
{
    if (!CopyContents(path, true, r_copy))
        return false;
    ZVGfxPathRelease(path);
    return true;
}

// ---- Building -----------------------------------------------------------------------------------

void ZVGfxPathMoveTo(ZVGfxPath *path, float x, float y)
{
    if (CanBuild(path))
        Move(path, {x, y});
}

void ZVGfxPathLineTo(ZVGfxPath *path, float x, float y)
{
    if (CanBuild(path))
        Line(path, {x, y});
}

void ZVGfxPathQuadraticTo(ZVGfxPath *path, float cx, float cy, float x, float y)
{
    // The start must exist before current is read below, because on a fresh path it is the added
    // move that sets it.
    if (!CanBuild(path) || !EnsureStart(path))
        return;
    // The cubic with control points two thirds of the way from each end to the quadratic's.
    ZVGfxPoint p0 = path->current;
    // Along one axis, from 0 through control 3 to 6, the cubic's controls fall at 2 and 4.
    ZVGfxPoint c1 = {p0.x + 2.0f / 3.0f * (cx - p0.x), p0.y + 2.0f / 3.0f * (cy - p0.y)};
    ZVGfxPoint c2 = {x + 2.0f / 3.0f * (cx - x), y + 2.0f / 3.0f * (cy - y)};
    Cubic(path, c1, c2, {x, y});
}

void ZVGfxPathCubicTo(ZVGfxPath *path, float c1x, float c1y, float c2x, float c2y, float x, float y)
{
    if (CanBuild(path))
        Cubic(path, {c1x, c1y}, {c2x, c2y}, {x, y});
}

void ZVGfxPathCloseSubpath(ZVGfxPath *path)
{
    if (CanBuild(path))
        Close(path);
}

void ZVGfxPathAddLine(ZVGfxPath *path, float x1, float y1, float x2, float y2)
{
    if (CanBuild(path) && Move(path, {x1, y1}))
        Line(path, {x2, y2});
}

// Starts at the given corner and lets the close draw the fourth side. A negative width or height
// keeps the corners as given, which reverses the winding if just one is negative.
void ZVGfxPathAddRectangle(ZVGfxPath *path, float x, float y, float width, float height)
{
    if (CanBuild(path) && Move(path, {x, y}) && Line(path, {x + width, y}) && Line(path, {x + width, y + height}) &&
        Line(path, {x, y + height}))
        Close(path);
}

void ZVGfxPathAddRoundedRectangle(ZVGfxPath *path, float x, float y, float width, float height, float rx, float ry)
{
    if (!CanBuild(path))
        return;
    float w = fabsf(width), h = fabsf(height);
    // Corners may not overlap: with width 10 an rx of 8 becomes 5, and the straight parts of the
    // top and bottom edges shrink to nothing.
    rx = fminf(rx, w / 2), ry = fminf(ry, h / 2);
    // A radius that is not positive, or a zero width or height, gives a plain rectangle with the
    // signed corner order of ZVGfxPathAddRectangle.
    if (!(rx > 0) || !(ry > 0))
    {
        if (Move(path, {x, y}) && Line(path, {x + width, y}) && Line(path, {x + width, y + height}) &&
            Line(path, {x, y + height}))
            Close(path);
        return;
    }
    // Negative sizes are normalised here: x 10 with width -4 gives left 6 and right 10, so the
    // winding below does not depend on the signs.
    float left = fminf(x, x + width), top = fminf(y, y + height), right = left + w, bottom = top + h;
    // Clockwise from the top edge: each corner a quarter of the ellipse of the radii.
    if (Move(path, {left + rx, top}) && Line(path, {right - rx, top}) &&
        Arc(path, {right - rx, top + ry, rx, ry}, 270, 90, false) && Line(path, {right, bottom - ry}) &&
        Arc(path, {right - rx, bottom - ry, rx, ry}, 0, 90, false) && Line(path, {left + rx, bottom}) &&
        Arc(path, {left + rx, bottom - ry, rx, ry}, 90, 90, false) && Line(path, {left, top + ry}) &&
        Arc(path, {left + rx, top + ry, rx, ry}, 180, 90, false))
        Close(path);
}

void ZVGfxPathAddEllipse(ZVGfxPath *path, float cx, float cy, float width, float height)
{
    if (CanBuild(path) && Arc(path, EllipseOf(cx, cy, width, height), 0, 360, true))
        Close(path);
}

void ZVGfxPathAddArc(ZVGfxPath *path, float cx, float cy, float width, float height, float start, float end)
{
    if (!CanBuild(path))
        return;
    // The sign gives the direction and nothing is wrapped: 350 to 10 sweeps 340 degrees backwards,
    // not 20 forwards.
    float sweep = end - start;
    // A whole turn or more is the closed ellipse.
    if (fabsf(sweep) >= 360)
    {
        // Longer sweeps are cut to one turn in their own direction, so 0 to 800 draws a single
        // ellipse.
        if (Arc(path, EllipseOf(cx, cy, width, height), start, sweep < 0 ? -360 : 360, true))
            Close(path);
        return;
    }
    Arc(path, EllipseOf(cx, cy, width, height), start, sweep, true);
}

void ZVGfxPathAddSegment(ZVGfxPath *path, float cx, float cy, float width, float height, float start, float end)
{
    // On an empty path the arc opens with a move and the close draws the chord. Otherwise a line
    // leads in from the current point, and the close returns to the start of that subpath.
    if (CanBuild(path) && Arc(path, EllipseOf(cx, cy, width, height), start, end - start, path->count == 0))
        Close(path);
}

void ZVGfxPathAddSector(ZVGfxPath *path, float cx, float cy, float width, float height, float start, float end)
{
    // The move to the centre makes the arc's leading line one straight side, and the close back to
    // the centre the other.
    if (CanBuild(path) && Move(path, {cx, cy}) && Arc(path, EllipseOf(cx, cy, width, height), start, end - start, false))
        Close(path);
}

namespace
{
void AddPoints(ZVGfxPath *path, const ZVGfxPoint *points, uint32_t count, bool close)
{
    // A count of 0 is accepted before the pointer is looked at, so null with no points leaves the
    // path valid, while null with a count invalidates it.
    if (!CanBuild(path) || count == 0)
        return;
    if (points == nullptr)
    {
        path->valid = false;
        return;
    }
    if (!Move(path, points[0]))
        return;
    for (uint32_t i = 1; i < count; i++)
        if (!Line(path, points[i]))
            return;
    if (close)
        Close(path);
}
} // namespace

void ZVGfxPathAddPolygon(ZVGfxPath *path, const ZVGfxPoint *points, uint32_t count) { AddPoints(path, points, count, true); }
void ZVGfxPathAddPolyline(ZVGfxPath *path, const ZVGfxPoint *points, uint32_t count) { AddPoints(path, points, count, false); }

void ZVGfxPathAddPath(ZVGfxPath *path, ZVGfxPath *other)
{
    if (!CanBuild(path))
        return;
    // A failed operand spoils the target too, so an error in a part shows up in the whole. A
    // frozen operand is fine, as it is only read.
    if (!ZVGfxPathIsValid(other))
    {
        path->valid = false;
        return;
    }
    AddElements(path, other);
}

// ---- Reading ------------------------------------------------------------------------------------

bool ZVGfxPathIterate(ZVGfxPath *path, ZVGfxPathIterateCallback callback, void *context)
{
    // False means either an invalid path or a callback that stopped early. The points handed out
    // lie in the path's own storage, so they must not be kept across later building.
    if (!ZVGfxPathIsValid(path))
        return false;
    for (uint32_t i = 0; i < path->count; i++)
        if (!callback(context, path->elements[i].verb, path->elements[i].points))
            return false;
    return true;
}

// Boxes the control points as well as the ends, so it can exceed the curve: a quadratic from (0,
// 0) through (3, 6) to (6, 0) reports height 4 though the curve only reaches 3. Validity is not
// checked, so an invalid path gives the bounds of what was stored.
ZVGfxRectangle ZVGfxPathGetBounds(ZVGfxPath *path)
{
    if (path == nullptr)
        return {0, 0, 0, 0};
    // The first point sets all four edges, which keeps the origin out of the box unless the path
    // goes there. A path without points gives zeros.
    bool any = false;
    float left = 0, top = 0, right = 0, bottom = 0;
    for (uint32_t i = 0; i < path->count; i++)
    {
        const Element &element = path->elements[i];
        int points = element.verb == kZVGfxPathVerbCubic ? 3 : element.verb == kZVGfxPathVerbClose ? 0 : 1;
        for (int j = 0; j < points; j++)
        {
            ZVGfxPoint p = element.points[j];
            if (!any || p.x < left)
                left = p.x;
            if (!any || p.x > right)
                right = p.x;
            if (!any || p.y < top)
                top = p.y;
            if (!any || p.y > bottom)
                bottom = p.y;
            any = true;
        }
    }
    return {left, top, right - left, bottom - top};
}

// Adds to whatever path the context already holds, and cairo applies its current transform to
// these user-space points.
void ZVGfxPathAppendToCairo(ZVGfxPath *path, cairo_t *cairo)
{
    if (path == nullptr)
        return;
    for (uint32_t i = 0; i < path->count; i++)
    {
        const Element &e = path->elements[i];
        switch (e.verb)
        {
        case kZVGfxPathVerbMove:
            cairo_move_to(cairo, e.points[0].x, e.points[0].y);
            break;
        case kZVGfxPathVerbLine:
            cairo_line_to(cairo, e.points[0].x, e.points[0].y);
            break;
        case kZVGfxPathVerbCubic:
            cairo_curve_to(cairo, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                           e.points[2].y);
            break;
        // Closes arrive here. Cairo also moves its current point back to the subpath's start,
        // matching what Append does.
        default:
            cairo_close_path(cairo);
            break;
        }
    }
}
