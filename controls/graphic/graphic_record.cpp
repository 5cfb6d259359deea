// The graphic's property table, its gradient records, and its stack-file record (tag 18) with
// the extended section for the miter limit, the gradients and the margins.
#include <algorithm>
#include <cmath>
#include <new>
#include <cstring>

#include "stacks/control_properties.h"
#include "controls/graphic/graphic.h"
#include "controls/graphic/graphic_edit.h"
#include "stacks/redraw.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/property_sets.h"
#include "objects/property_table.h"
#include "objects/stack_file_stream.h"
#include "objects/startup_tables.h"
#include "script/exec_context.h"
#include "script/property_types.h"
#include "script/utilities.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"
#include "stacks/stack_services.h"

namespace
{
// save writes this byte ahead of the control's data, and ZVGraphicsInitialize registers the
// constructor under it. load doesn't read it: it starts with the control's data.
constexpr uint8_t kTagGraphic = 18;
constexpr int32_t kErrorDashes = 233;
// One bit for each optional part of the extended section. They are stored in files, so the values
// can't change, and the parts follow the header in the order of the bits.
constexpr uint32_t kExtMiter = 1, kExtFill = 2, kExtStroke = 4, kExtMargins = 8;

// The middle number is the value the accessors exchange. GetCap and SetCap spell out 1, 2 and 3 by
// hand, so a change here has to be made there too.
const ZVExecEnumTypeElementInfo kCapStyle[] = {{"round", 2, 0}, {"square", 3, 0}, {"butt", 1, 0}};
const ZVExecEnumTypeElementInfo kJoinStyle[] = {{"round", 0, 0}, {"bevel", 2, 0}, {"miter", 1, 0}};
const ZVExecEnumTypeElementInfo kFillRule[] = {{"none", 0, 0}, {"nonzero", 1, 0}, {"evenodd", 2, 0}};
const ZVExecEnumTypeInfo kCapStyleType = {"Interface.GraphicCapStyle", 3, kCapStyle};
const ZVExecEnumTypeInfo kJoinStyleType = {"Interface.GraphicJoinStyle", 3, kJoinStyle};
const ZVExecEnumTypeInfo kFillRuleType = {"Interface.GraphicFillRule", 3, kFillRule};
// These numbers equal the kZVGraphicEdit constants: SetEditMode passes the value straight to
// ZVGraphicEditToolCreate, and GetEditMode returns the tool's own mode.
const ZVExecEnumTypeElementInfo kEditMode[] = {
    {"none", 0, 0}, {"fillgradient", 1, 0}, {"strokegradient", 2, 0}, {"polygon", 3, 0}};
const ZVExecEnumTypeInfo kEditModeType = {"Interface.GraphicEditMode", 4, kEditMode};

// The cast is unchecked, so the accessors in this table must be reached for graphics only.
ZVGraphic *Of(void *target) { return static_cast<ZVGraphic *>(static_cast<ZVPropertyTarget *>(target)->object); }
bool Has(ZVGraphic *g, uint32_t bits) { return (g->flags & bits) != 0; }

// Negative sizes count as 0.
uint16_t Size(int32_t value) { return uint16_t(std::clamp(value, 0, 65535)); }

// old_rect has to be read before the fit, since ZVGraphicRectChanged is handed both the graphic
// with its new rectangle and the old one to compare or repaint.
void Refit(ZVGraphic *g, const ZVRectangle &old_rect)
{
    ZVGraphicFitToPoints(g);
    ZVGraphicRectChanged(g, old_rect);
}

template <uint32_t Bits> void GetFlag(ZVExecContext &, void *target, bool &r_value) { r_value = Has(Of(target), Bits); }
// A flag that changes the stroke extent refits; the others redraw.
template <uint32_t Bits, bool Fits> void SetFlag(ZVExecContext &, void *target, bool value)
{
    ZVGraphic *g = Of(target);
    // Setting a flag to the value it already has does nothing, so scripts can repeat it without a
    // refit or redraw.
    if (Has(g, Bits) == value)
        return;
    ZVRectangle old_rect = g->rect;
    g->flags = value ? g->flags | Bits : g->flags & ~Bits;
    if (Fits)
        Refit(g, old_rect);
    else
        ZVGraphicChanged(g);
}

// Butt is the absence of both bits. Round is tested first because the plain round-cap flag in the
// table sets its bit without clearing the square one; with both set, the cap reads as round.
void GetCap(ZVExecContext &, void *target, int32_t &r_value)
{
    ZVGraphic *g = Of(target);
    r_value = Has(g, kZVGraphicFlagRoundCap) ? 2 : Has(g, kZVGraphicFlagSquareCap) ? 3 : 1;
}
void SetCap(ZVExecContext &ctxt, void *target, int32_t value)
{
    int32_t current = 0;
    GetCap(ctxt, target, current);
    if (current == value)
        return;
    ZVGraphic *g = Of(target);
    ZVRectangle old_rect = g->rect;
    // Both bits are cleared first so that at most one is set afterwards; for butt, none is.
    g->flags &= ~uint32_t(kZVGraphicFlagRoundCap | kZVGraphicFlagSquareCap);
    if (value == 2)
        g->flags |= kZVGraphicFlagRoundCap;
    else if (value == 3)
        g->flags |= kZVGraphicFlagSquareCap;
    Refit(g, old_rect);
}

// Two bits hold three joins: the second bit alone is miter (1), both are bevel (2), and the first
// alone or neither is round (0).
void GetJoin(ZVExecContext &, void *target, int32_t &r_value)
{
    uint32_t bits = Of(target)->flags & (kZVGraphicFlagJoin1 | kZVGraphicFlagJoin2);
    r_value = bits == kZVGraphicFlagJoin2 ? 1 : bits == (kZVGraphicFlagJoin1 | kZVGraphicFlagJoin2) ? 2 : 0;
}
void SetJoin(ZVExecContext &ctxt, void *target, int32_t value)
{
    int32_t current = 0;
    GetJoin(ctxt, target, current);
    if (current == value)
        return;
    ZVGraphic *g = Of(target);
    ZVRectangle old_rect = g->rect;
    g->flags &= ~uint32_t(kZVGraphicFlagJoin1 | kZVGraphicFlagJoin2);
    // Round is written as the first bit alone. A graphic with neither bit already reads as round,
    // so setting round on it returns above and leaves the bits as they are.
    g->flags |= value == 1 ? kZVGraphicFlagJoin2 : value == 2 ? kZVGraphicFlagJoin1 | kZVGraphicFlagJoin2 : kZVGraphicFlagJoin1;
    Refit(g, old_rect);
}

// Coded like the join: the second bit alone is nonzero (1), both are evenodd (2), and anything
// else reads as none.
void GetFillRule(ZVExecContext &, void *target, int32_t &r_value)
{
    uint32_t bits = Of(target)->flags & (kZVGraphicFlagFillRule1 | kZVGraphicFlagFillRule2);
    r_value = bits == kZVGraphicFlagFillRule2 ? 1 : bits == (kZVGraphicFlagFillRule1 | kZVGraphicFlagFillRule2) ? 2 : 0;
}
void SetFillRule(ZVExecContext &ctxt, void *target, int32_t value)
{
    int32_t current = 0;
    GetFillRule(ctxt, target, current);
    if (current == value)
        return;
    ZVGraphic *g = Of(target);
    g->flags &= ~uint32_t(kZVGraphicFlagFillRule1 | kZVGraphicFlagFillRule2);
    g->flags |= value == 1 ? kZVGraphicFlagFillRule2 : value == 2 ? kZVGraphicFlagFillRule1 | kZVGraphicFlagFillRule2 : kZVGraphicFlagFillRule1;
    // The fill rule doesn't affect how far the stroke reaches, so unlike the cap and join this
    // needs no refit.
    ZVGraphicChanged(g);
}

// No mode is stored on the graphic; it is whatever the current tool reports, and no tool means
// none.
void GetEditMode(ZVExecContext &, void *target, int32_t &r_value)
{
    ZVGraphic *g = Of(target);
    r_value = g->edittool != nullptr ? int32_t(g->edittool->mode()) : int32_t(kZVGraphicEditNone);
}
// A gradient mode needs its gradient; without it the mode stays "none".
void SetEditMode(ZVExecContext &ctxt, void *target, int32_t value)
{
    ZVGraphic *g = Of(target);
    int32_t current = 0;
    GetEditMode(ctxt, target, current);
    if (value != current)
    {
        // Read while the old tool is still in place, so the redraw covers what the graphic took up
        // with it.
        ZVRectangle old_extent = g->geteffectiverect();
        delete g->edittool;
        // The old tool is already gone, so if creation fails the graphic is left with no tool and
        // the mode reads as none. A drag in progress on the old tool ends with it.
        g->edittool = ZVGraphicEditToolCreate(g, uint8_t(value));
        if (g->opened != 0)
            ZVControlLayerRedrawExtent(g, old_extent);
    }
    ZVGraphicChanged(g);
}

void GetMiter(ZVExecContext &, void *target, double &r_value) { r_value = Of(target)->miterlimit; }
void SetMiter(ZVExecContext &, void *target, double value)
{
    ZVGraphic *g = Of(target);
    // Limits below 1 become 1. The comparison is made after narrowing to float: a value such as
    // 10.1 has no exact float, so comparing the double with the stored limit would call it changed
    // each time.
    float limit = float(value < 1 ? 1 : value);
    if (limit == g->miterlimit)
        return;
    ZVRectangle old_rect = g->rect;
    g->miterlimit = limit;
    Refit(g, old_rect);
}

void GetLineSize(ZVExecContext &, void *target, int32_t &r_value) { r_value = Of(target)->linesize; }
// Three rows of the table share this pair. Out-of-range sizes are pulled in by Size, so -5 gives 0
// and 70000 gives 65535.
void SetLineSize(ZVExecContext &, void *target, int32_t value)
{
    ZVGraphic *g = Of(target);
    ZVRectangle old_rect = g->rect;
    g->linesize = Size(value);
    // Dropped vertices are computed again on demand, as GetEffectivePoints does when their count
    // is 0.
    ZVGraphicDiscardVertices(g);
    Refit(g, old_rect);
}

void GetSides(ZVExecContext &, void *target, int32_t &r_value) { r_value = Of(target)->nsides; }
void SetSides(ZVExecContext &, void *target, int32_t value)
{
    ZVGraphic *g = Of(target);
    // A polygon needs at least three corners, so 2 becomes 3; at the other end 70000 becomes
    // 65534.
    g->nsides = uint16_t(std::clamp(value, 3, 65534));
    ZVGraphicDiscardVertices(g);
    ZVGraphicChanged(g);
}

// The remainder of a negative number is negative or zero in C++, hence the added turn and second
// remainder: -90 gives -90, then 270. A full turn comes back to 0, as 720 does.
uint16_t Degrees(int32_t value) { return uint16_t(((value % 360) + 360) % 360); }

// An oval has no use for the rotation angle here, so the property stands for its start angle
// instead. SetAngle makes the same choice, and a value set on an oval leaves the stored angle
// alone.
void GetAngle(ZVExecContext &, void *target, int32_t &r_value)
{
    ZVGraphic *g = Of(target);
    r_value = ZVGraphicGetStyle(g) == kZVGraphicOval ? g->startangle : g->angle;
}
void SetAngle(ZVExecContext &, void *target, int32_t value)
{
    ZVGraphic *g = Of(target);
    (ZVGraphicGetStyle(g) == kZVGraphicOval ? g->startangle : g->angle) = Degrees(value);
    ZVGraphicDiscardVertices(g);
    ZVGraphicChanged(g);
}
void GetStartAngle(ZVExecContext &, void *target, int32_t &r_value) { r_value = Of(target)->startangle; }
void SetStartAngle(ZVExecContext &, void *target, int32_t value)
{
    Of(target)->startangle = Degrees(value);
    ZVGraphicChanged(Of(target));
}
void GetArcAngle(ZVExecContext &, void *target, int32_t &r_value) { r_value = Of(target)->arcangle; }
void SetArcAngle(ZVExecContext &, void *target, int32_t value)
{
    // Clamped, not wrapped as by Degrees: 360 has to stay a full oval and not turn into an empty
    // arc of 0.
    Of(target)->arcangle = uint16_t(std::clamp(value, 0, 360));
    ZVGraphicChanged(Of(target));
}
void GetRadius(ZVExecContext &, void *target, int32_t &r_value) { r_value = Of(target)->roundradius; }
void SetRadius(ZVExecContext &, void *target, int32_t value)
{
    ZVGraphic *g = Of(target);
    g->roundradius = Size(value);
    ZVGraphicDiscardVertices(g);
    ZVGraphicChanged(g);
}
void GetArrowSize(ZVExecContext &, void *target, int32_t &r_value) { r_value = Of(target)->arrowsize; }
void SetArrowSize(ZVExecContext &, void *target, int32_t value)
{
    ZVGraphic *g = Of(target);
    ZVRectangle old_rect = g->rect;
    g->arrowsize = Size(value);
    // The arrow size can change how far the drawing reaches beyond the points, so the rectangle is
    // fitted again. The marker size is handled the same way.
    Refit(g, old_rect);
}
void GetMarkerSize(ZVExecContext &, void *target, int32_t &r_value) { r_value = Of(target)->markerlsize; }
void SetMarkerSize(ZVExecContext &, void *target, int32_t value)
{
    ZVGraphic *g = Of(target);
    ZVRectangle old_rect = g->rect;
    g->markerlsize = Size(value);
    Refit(g, old_rect);
}

void SetMarkerFilled(ZVExecContext &, void *target, bool value)
{
    ZVGraphic *g = Of(target);
    if (Has(g, kZVGraphicFlagMarkerFilled) == value)
        return;
    g->flags = value ? g->flags | kZVGraphicFlagMarkerFilled : g->flags & ~kZVGraphicFlagMarkerFilled;
    // Filling needs closed runs, so the marker points are closed when the fill is switched on.
    // Nothing here undoes that when it is switched off.
    if (value)
        ZVGraphicClosePolygons(g, g->markerpoints, g->nmarkerpoints);
    ZVGraphicChanged(g);
}
void SetFilled(ZVExecContext &, void *target, bool value)
{
    ZVGraphic *g = Of(target);
    if (Has(g, kZVObjectFlagOpaque) == value)
        return;
    g->flags = value ? g->flags | kZVObjectFlagOpaque : g->flags & ~kZVObjectFlagOpaque;
    // The graphic's own points are treated as the marker points are above. StorePoints and
    // ZVGraphicMovePoint repeat the closing while the graphic is filled, so later edits keep to
    // the same rule.
    if (value)
        ZVGraphicClosePolygons(g, g->points, g->npoints);
    ZVGraphicChanged(g);
}

// Text is not read from a stored style of its own: a rectangle with no line that shows its name
// reads as text. Giving such a rectangle a line size of 1 makes it read as a rectangle again.
void GetStyle(ZVExecContext &, void *target, int32_t &r_value)
{
    ZVGraphic *g = Of(target);
    uint8_t style = ZVGraphicGetStyle(g);
    r_value = style == kZVGraphicRectangle && g->linesize == 0 && Has(g, kZVGraphicFlagShowName) ? uint8_t(kZVGraphicText) : style;
}
// Text and arc are shorthands. Text becomes a rectangle with a line size of 0 and its name shown,
// which GetStyle recognises. Arc becomes an oval with an arc angle of 90 and reads back as an
// oval.
void SetStyle(ZVExecContext &, void *target, int32_t value)
{
    ZVGraphic *g = Of(target);
    ZVRectangle old_rect = g->rect;
    uint8_t style = uint8_t(value);
    if (value == kZVGraphicText)
    {
        style = kZVGraphicRectangle;
        g->flags |= kZVGraphicFlagShowName;
        g->linesize = 0;
    }
    else if (value == kZVGraphicArc)
    {
        style = kZVGraphicOval;
        g->arcangle = 90;
    }
    // Only the style bits are replaced; the mask on the new value keeps it from spilling into the
    // neighbouring flags.
    g->flags = (g->flags & ~kZVGraphicFlagStyle) | (style & kZVGraphicFlagStyle);
    ZVGraphicFitToPoints(g);
    ZVGraphicDiscardVertices(g);
    ZVGraphicRectChanged(g, old_rect);
}

// The caller gets a reference of its own to release. The effective label already comes with one,
// so the next getter passes it on without retaining again.
void GetLabel(ZVExecContext &, void *target, ZVStringRef &r_value) { r_value = ZVValueRetain(Of(target)->label); }
void GetEffectiveLabel(ZVExecContext &, void *target, ZVStringRef &r_value) { r_value = ZVGraphicEffectiveLabel(Of(target)); }
void SetLabel(ZVExecContext &, void *target, ZVStringRef value)
{
    ZVGraphic *g = Of(target);
    // Null is stored as the empty string, so the label stays a valid string for save and the
    // getters.
    ZVStringRef text = value != nullptr ? value : ZVEmptyString;
    // The exact comparison lets a change of case alone through. It also makes the release below
    // harmless when the new text is the very string already held, as that case returns here.
    if (ZVStringIsEqualTo(text, g->label, kZVStringOptionCompareExact))
        return;
    ZVValueRelease(g->label);
    g->label = ZVValueRetain(text);
    ZVGraphicChanged(g);
}

void Encode(ZVExecContext &ctxt, ZVStringRef string, ZVDataRef &r_value)
{
    if (!ZVStringEncodeToData(string != nullptr ? string : ZVEmptyString, kZVStringEncodingUTF16, false, r_value))
        ctxt.status = kZVExecStatusError;
}
void GetUnicodeLabel(ZVExecContext &ctxt, void *target, ZVDataRef &r_value) { Encode(ctxt, Of(target)->label, r_value); }
// ZVGraphicEffectiveLabel hands over a reference, which is released once its text has been
// encoded, whether or not the encoding worked.
void GetEffectiveUnicodeLabel(ZVExecContext &ctxt, void *target, ZVDataRef &r_value)
{
    ZVStringRef label = ZVGraphicEffectiveLabel(Of(target));
    Encode(ctxt, label, r_value);
    ZVValueRelease(label);
}
void SetUnicodeLabel(ZVExecContext &ctxt, void *target, ZVDataRef value)
{
    ZVStringRef label = nullptr;
    // Missing or undecodable data reports an error and leaves the label as it was.
    if (value == nullptr || !ZVStringDecodeData(value, kZVStringEncodingUTF16, false, label))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    SetLabel(ctxt, target, label);
    // SetLabel retains the string if it keeps it, so the decoded reference is given up here in
    // either case.
    ZVValueRelease(label);
}

// ---- Point lists and dashes ----

bool Give(const ZVPoint *points, uint32_t count, int32_t dx, int32_t dy, uint32_t &r_count, ZVPoint *&r_elements)
{
    // The results are emptied first and the count is set last, so after a failed allocation the
    // caller sees no elements. A successful copy belongs to the caller.
    r_count = 0;
    r_elements = nullptr;
    if (count == 0)
        return true;
    if (!ZVMemoryNewArray(count, r_elements))
        return false;
    // A break is copied as it stands. Shifting it would turn the marker into an ordinary
    // coordinate and join the two runs it separates.
    for (uint32_t i = 0; i < count; i++)
        r_elements[i] = points[i].x == kZVGraphicBreak ? points[i] : ZVPoint{int16_t(points[i].x + dx), int16_t(points[i].y + dy)};
    r_count = count;
    return true;
}

void GetPoints(ZVExecContext &ctxt, void *target, uint32_t &r_count, ZVPoint *&r_elements)
{
    ZVGraphic *g = Of(target);
    // A style that isn't drawn from stored points gives an empty list, even if points from an
    // earlier style are still held. GetEffectivePoints is the one that describes such shapes.
    bool listed = ZVGraphicHasPoints(g) || ZVGraphicGetStyle(g) == kZVGraphicText;
    if (!Give(g->points, listed ? g->npoints : 0, 0, 0, r_count, r_elements))
        ctxt.status = kZVExecStatusError;
}
void GetRelativePoints(ZVExecContext &ctxt, void *target, uint32_t &r_count, ZVPoint *&r_elements)
{
    ZVGraphic *g = Of(target);
    // Relative points count from the top left of the inner rectangle, not of the graphic: with the
    // inner corner at (20,30), a point at (25,30) reads as (5,0).
    ZVRectangle inner = ZVGraphicInnerRect(g, g->rect);
    if (!Give(g->points, ZVGraphicHasPoints(g) ? g->npoints : 0, -inner.x, -inner.y, r_count, r_elements))
        ctxt.status = kZVExecStatusError;
}

// The outline every style draws: corners, a rounded or oval outline, the regular vertices, or
// the stored points.
void GetEffectivePoints(ZVExecContext &ctxt, void *target, uint32_t &r_count, ZVPoint *&r_elements)
{
    ZVGraphic *g = Of(target);
    const ZVRectangle &r = g->rect;
    r_count = 0;
    r_elements = nullptr;
    switch (ZVGraphicGetStyle(g))
    {
    case kZVGraphicRectangle:
    {
        // Four corners, clockwise from the top left, with the first not repeated. A rectangle at
        // (10,10) of 100 by 50 gives (10,10), (110,10), (110,60), (10,60).
        const ZVPoint corners[4] = {{r.x, r.y},
                                    {int16_t(r.x + r.width), r.y},
                                    {int16_t(r.x + r.width), int16_t(r.y + r.height)},
                                    {r.x, int16_t(r.y + r.height)}};
        if (!Give(corners, 4, 0, 0, r_count, r_elements))
            ctxt.status = kZVExecStatusError;
        return;
    }
    case kZVGraphicRoundRect:
    case kZVGraphicOval:
    {
        bool oval = ZVGraphicGetStyle(g) == kZVGraphicOval;
        // An oval is built as a rounded rectangle whose radius is half its longer side, so 100 by
        // 60 uses 50. A rounded rectangle uses its own radius and goes through the full 360
        // degrees.
        uint32_t radius = oval ? std::max(r.width, r.height) / 2u : g->roundradius;
        // A filled arc's outline runs through the centre.
        if (!ZVOvalPoints(r_elements, r_count, r, radius, oval ? g->startangle : 0, oval ? g->arcangle : 360,
                          oval ? g->flags : 0))
            ctxt.status = kZVExecStatusError;
        return;
    }
    case kZVGraphicRegular:
        // A count of 0 means the vertices were discarded by a setter or never computed, so they
        // are made here before being copied.
        if (g->nvertices == 0)
            ZVGraphicComputeVertices(g);
        if (!Give(g->vertices, g->nvertices, 0, 0, r_count, r_elements))
            ctxt.status = kZVExecStatusError;
        return;
    default:
        if (!Give(g->points, g->npoints, 0, 0, r_count, r_elements))
            ctxt.status = kZVExecStatusError;
        return;
    }
}
void GetEffectiveRelativePoints(ZVExecContext &ctxt, void *target, uint32_t &r_count, ZVPoint *&r_elements)
{
    GetEffectivePoints(ctxt, target, r_count, r_elements);
    // The points come back as a fresh copy, so they can be shifted in place without touching the
    // graphic. Breaks are skipped as in Give.
    ZVRectangle inner = ZVGraphicInnerRect(Of(target), Of(target)->rect);
    for (uint32_t i = 0; i < r_count; i++)
        if (r_elements[i].x != kZVGraphicBreak)
            r_elements[i] = {int16_t(r_elements[i].x - inner.x), int16_t(r_elements[i].y - inner.y)};
}

void StorePoints(ZVExecContext &ctxt, ZVGraphic *g, uint32_t count, const ZVPoint *elements, int32_t dx, int32_t dy)
{
    // Both point setters end up here. The shifted list is built in a temporary array because the
    // elements belong to the caller, and that array is freed whether or not the store succeeds.
    ZVRectangle old_rect = g->rect;
    ZVPoint *moved = nullptr;
    if (count != 0 && !ZVMemoryNewArray(count, moved))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    for (uint32_t i = 0; i < count; i++)
        moved[i] = elements[i].x == kZVGraphicBreak ? elements[i] : ZVPoint{int16_t(elements[i].x + dx), int16_t(elements[i].y + dy)};
    bool stored = ZVGraphicSetPoints(g->points, g->npoints, moved, count);
    ZVMemoryDeleteArray(moved);
    if (!stored)
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    // The relative points were derived from the list just replaced, so they are dropped, as
    // ZVGraphicMovePoint does after moving a point.
    delete[] g->relativepoints;
    g->relativepoints = nullptr;
    // Closing comes before the refit, so the rectangle is fitted to the list that will be drawn.
    if (Has(g, kZVObjectFlagOpaque))
        ZVGraphicClosePolygons(g, g->points, g->npoints);
    Refit(g, old_rect);
}
void SetPoints(ZVExecContext &ctxt, void *target, uint32_t count, ZVPoint *elements)
{
    StorePoints(ctxt, Of(target), count, elements, 0, 0);
}
void SetRelativePoints(ZVExecContext &ctxt, void *target, uint32_t count, ZVPoint *elements)
{
    ZVGraphic *g = Of(target);
    // The offset comes from the rectangle as it is before the new points are stored. It undoes
    // GetRelativePoints: with the inner corner at (20,30), a given (5,0) is stored as (25,30).
    ZVRectangle inner = ZVGraphicInnerRect(g, g->rect);
    StorePoints(ctxt, g, count, elements, inner.x, inner.y);
}

void GetMarkerPoints(ZVExecContext &ctxt, void *target, uint32_t &r_count, ZVPoint *&r_elements)
{
    ZVGraphic *g = Of(target);
    if (!Give(g->markerpoints, g->nmarkerpoints, 0, 0, r_count, r_elements))
        ctxt.status = kZVExecStatusError;
}
void SetMarkerPoints(ZVExecContext &ctxt, void *target, uint32_t count, ZVPoint *elements)
{
    ZVGraphic *g = Of(target);
    ZVRectangle old_rect = g->rect;
    // An empty list hides the markers but keeps the stored points, so GetMarkerPoints still
    // returns them and switching the markers back on shows them again.
    if (count == 0)
        g->flags &= ~kZVGraphicFlagMarkerDrawn;
    else
    {
        if (!ZVGraphicSetPoints(g->markerpoints, g->nmarkerpoints, elements, count))
        {
            ctxt.status = kZVExecStatusError;
            return;
        }
        g->flags |= kZVGraphicFlagMarkerDrawn;
    }
    // Closing waits until the markers are both shown and filled. Hidden ones are left as they were
    // given.
    if (Has(g, kZVGraphicFlagMarkerDrawn) && Has(g, kZVGraphicFlagMarkerFilled))
        ZVGraphicClosePolygons(g, g->markerpoints, g->nmarkerpoints);
    Refit(g, old_rect);
}

void GetDashes(ZVExecContext &ctxt, void *target, uint32_t &r_count, int32_t *&r_elements)
{
    ZVGraphic *g = Of(target);
    r_count = 0;
    r_elements = nullptr;
    // Solid lines have no array, and give an empty list without an error.
    if (g->ndashes == 0 || g->dashes == nullptr)
        return;
    if (!ZVMemoryNewArray(g->ndashes, r_elements))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    for (uint16_t i = 0; i < g->ndashes; i++)
        r_elements[i] = g->dashes[i];
    r_count = g->ndashes;
}
void SetDashes(ZVExecContext &ctxt, void *target, uint32_t count, int32_t *elements)
{
    ZVGraphic *g = Of(target);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; i++)
    {
        // The cast turns a negative dash into a huge number, so one comparison rejects both -1 and
        // 256. The whole list is checked before anything is freed, so a bad one leaves the old
        // dashes in place.
        if (uint32_t(elements[i]) >= 256)
        {
            ZVExecContextLegacyThrow(ctxt, kErrorDashes);
            ctxt.status = kZVExecStatusError;
            return;
        }
        sum += uint32_t(elements[i]);
    }
    // ndashes holds 16 bits. The limit also means the sum has not wrapped when it is tested below:
    // 65535 dashes of 255 add up to 16711425.
    if (count > 65535)
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    ZVRectangle old_rect = g->rect;
    delete[] g->dashes;
    g->dashes = nullptr;
    g->ndashes = 0;
    // An empty or all-zero list means a solid line, so no array is kept; load treats such a
    // pattern the same way.
    if (count != 0 && sum != 0)
    {
        g->dashes = new (std::nothrow) uint8_t[count];
        if (g->dashes != nullptr)
        {
            for (uint32_t i = 0; i < count; i++)
                g->dashes[i] = uint8_t(elements[i]);
            g->ndashes = uint16_t(count);
        }
    }
    // The flag follows the array, because save looks at the flag to decide whether to write the
    // dashes.
    g->flags = g->dashes != nullptr ? g->flags | kZVGraphicFlagHasDashes : g->flags & ~uint32_t(kZVGraphicFlagHasDashes);
    ZVGraphicRectChanged(g, old_rect);
}

// ---- Gradients ----

template <bool Stroke> ZVGradientFill *&GradientOf(ZVGraphic *g) { return Stroke ? g->strokegradient : g->fillgradient; }
// The key of an element request; none (or the empty key) asks for the whole array.
ZVNameRef KeyOf(void *target)
{
    ZVNameRef index = static_cast<ZVPropertyTarget *>(target)->index;
    return index != nullptr && !ZVNameIsEmpty(index) ? index : nullptr;
}

// With no key the whole gradient is returned as an array; with one, just that element. An unknown
// key is an error. The slot may be null and is passed on as it is.
template <bool Stroke> void GetGradient(ZVExecContext &ctxt, void *target, ZVExecValue &r_value)
{
    ZVGraphic *g = Of(target);
    ZVNameRef index = KeyOf(target);
    ZVGradientFillKey key;
    if (index == nullptr)
        ZVGradientFillGetArray(ctxt, GradientOf<Stroke>(g), r_value);
    else if (!ZVGradientFillLookupKey(index, key))
        ctxt.status = kZVExecStatusError;
    else
        ZVGradientFillGetProperty(ctxt, GradientOf<Stroke>(g), key, r_value);
}

// Takes over the value and frees it on the way out. The slot is held by reference, since the calls
// below may replace the pointer in the graphic, and it is read again afterwards.
template <bool Stroke> void SetGradient(ZVExecContext &ctxt, void *target, ZVExecValue value)
{
    ZVGraphic *g = Of(target);
    ZVGradientFill *&place = GradientOf<Stroke>(g);
    ZVNameRef index = KeyOf(target);
    bool changed = false, ok = false;
    if (index == nullptr)
        ok = ZVGradientFillSetArray(ctxt, place, value, g->rect, changed);
    else
    {
        ZVGradientFillKey key;
        ZVValueRef element = nullptr;
        if (!ZVGradientFillLookupKey(index, key))
            ctxt.status = kZVExecStatusError;
        else if (ZVExecValueToValue(ctxt, value.type, &value, element))
        {
            // The conversion has used up the value, so it is blanked to keep the free below from
            // releasing the same thing twice.
            value.type = kZVExecValueTagNone;
            value.valueref_value = nullptr;
            ok = ZVGradientFillSetProperty(ctxt, place, key, element, g->rect, changed);
        }
        ZVValueRelease(element);
    }
    ZVExecValueFree(value);
    // An array may fail after some of its elements were applied. The error is then reported, but
    // the method goes on so the part that did change is shown.
    if (!ok)
    {
        ctxt.status = kZVExecStatusError;
        if (!changed)
            return;
    }
    // A gradient takes the place of the role's colour and pattern.
    if (place != nullptr)
        ZVObjectSetColorSlot(g, Stroke ? kZVColorSlotFore : kZVColorSlotBack, nullptr, nullptr);
    // A graphic that isn't open has nothing on screen to repaint.
    if (changed && g->opened != 0)
        ZVControlLayerRedrawAll(g);
}

#define ZV_ROW(id, type, info, get, set) \
    {id, false, type, info, ZVPropertyAccessorCast(get), ZVPropertyAccessorCast(set), false, false, 0}
// A read-only row for the effective form of a property, with no setter. It shares its id with a
// ZV_HAS_EFFECTIVE row, which carries the plain getter and setter.
#define ZV_EFFECTIVE(id, type, get) {id, true, type, nullptr, ZVPropertyAccessorCast(get), nullptr, true, false, 0}
// Each gradient needs two rows, one for a single element and one for the whole array. Both use the
// same accessors, which tell the two requests apart through KeyOf.
#define ZV_GRADIENT(id, stroke, element) \
    {id, false, kZVPropertyTypeExecValue, nullptr, ZVPropertyAccessorCast(GetGradient<stroke>), \
     ZVPropertyAccessorCast(SetGradient<stroke>), false, element, 0}
#define ZV_HAS_EFFECTIVE(id, type, get, set) \
    {id, false, type, nullptr, ZVPropertyAccessorCast(get), ZVPropertyAccessorCast(set), true, false, 0}
// The type number has to suit the accessors beside it, because they pass through a cast: here 1
// goes with bool, 2 with int32_t, 9 with double, and 22 with int32_t plus an enum description.
// Several ids may share one pair of accessors.
const ZVPropertyInfo kRows[] = {
    ZV_ROW(529, 1, nullptr, (GetFlag<kZVGraphicFlagAntialiased>), (SetFlag<kZVGraphicFlagAntialiased, false>)),
    ZV_ROW(531, 22, &kEditModeType, GetEditMode, SetEditMode),
    ZV_ROW(530, 22, &kFillRuleType, GetFillRule, SetFillRule),
    ZV_ROW(532, 22, &kCapStyleType, GetCap, SetCap),
    ZV_ROW(533, 22, &kJoinStyleType, GetJoin, SetJoin),
    ZV_ROW(534, 9, nullptr, GetMiter, SetMiter),
    ZV_ROW(284, 2, nullptr, GetLineSize, SetLineSize),
    ZV_ROW(150, 2, nullptr, GetLineSize, SetLineSize),
    ZV_ROW(151, 2, nullptr, GetLineSize, SetLineSize),
    ZV_ROW(291, 2, nullptr, GetSides, SetSides),
    ZV_ROW(438, 2, nullptr, GetAngle, SetAngle),
    ZV_ROW(518, 2, nullptr, GetStartAngle, SetStartAngle),
    ZV_ROW(519, 2, nullptr, GetArcAngle, SetArcAngle),
    ZV_ROW(520, 2, nullptr, GetRadius, SetRadius),
    ZV_ROW(521, 2, nullptr, GetArrowSize, SetArrowSize),
    ZV_ROW(527, 1, nullptr, (GetFlag<kZVGraphicFlagStartArrow>), (SetFlag<kZVGraphicFlagStartArrow, true>)),
    ZV_ROW(528, 1, nullptr, (GetFlag<kZVGraphicFlagEndArrow>), (SetFlag<kZVGraphicFlagEndArrow, true>)),
    ZV_ROW(524, 2, nullptr, GetMarkerSize, SetMarkerSize),
    ZV_ROW(522, 1, nullptr, (GetFlag<kZVGraphicFlagMarkerDrawn>), (SetFlag<kZVGraphicFlagMarkerDrawn, true>)),
    ZV_ROW(523, 1, nullptr, (GetFlag<kZVGraphicFlagMarkerFilled>), SetMarkerFilled),
    ZV_ROW(294, 1, nullptr, (GetFlag<kZVGraphicFlagRoundCap>), (SetFlag<kZVGraphicFlagRoundCap, false>)),
    ZV_ROW(515, 1, nullptr, (GetFlag<kZVGraphicFlagDontResize>), (SetFlag<kZVGraphicFlagDontResize, false>)),
    ZV_ROW(453, 22, &ZVGraphicStyleTypeInfo, GetStyle, SetStyle),
    ZV_ROW(473, 1, nullptr, (GetFlag<kZVGraphicFlagShowName>), (SetFlag<kZVGraphicFlagShowName, false>)),
    ZV_HAS_EFFECTIVE(490, 11, GetLabel, SetLabel),
    ZV_EFFECTIVE(490, 11, GetEffectiveLabel),
    ZV_HAS_EFFECTIVE(396, 12, GetUnicodeLabel, SetUnicodeLabel),
    ZV_EFFECTIVE(396, 12, GetEffectiveUnicodeLabel),
    ZV_HAS_EFFECTIVE(565, 11, GetLabel, SetLabel),
    ZV_EFFECTIVE(565, 11, GetEffectiveLabel),
    ZV_HAS_EFFECTIVE(566, 12, GetUnicodeLabel, SetUnicodeLabel),
    ZV_EFFECTIVE(566, 12, GetEffectiveUnicodeLabel),
    ZV_ROW(281, 1, nullptr, GetFlag<kZVObjectFlagOpaque>, SetFilled),
    ZV_ROW(261, 1, nullptr, GetFlag<kZVObjectFlagOpaque>, SetFilled),
    ZV_GRADIENT(647, false, true),
    ZV_GRADIENT(647, false, false),
    ZV_GRADIENT(648, true, true),
    ZV_GRADIENT(648, true, false),
    ZV_ROW(525, 39, nullptr, GetMarkerPoints, SetMarkerPoints),
    ZV_ROW(526, 40, nullptr, GetDashes, SetDashes),
    ZV_HAS_EFFECTIVE(516, 39, GetPoints, SetPoints),
    ZV_HAS_EFFECTIVE(517, 39, GetRelativePoints, SetRelativePoints),
    ZV_EFFECTIVE(516, 39, GetEffectivePoints),
    ZV_EFFECTIVE(517, 39, GetEffectiveRelativePoints),
};
#undef ZV_ROW
#undef ZV_EFFECTIVE
#undef ZV_HAS_EFFECTIVE
#undef ZV_GRADIENT
// The row count is taken from the array, here and in getpropertytable, so a new row needs no
// second edit.
const ZVPropertyTable kTable = {&ZVControlPropertyTable, sizeof kRows / sizeof kRows[0], kRows};

ZVObject *NewGraphic() { return new ZVGraphic(); }
// Gives null for an object that isn't a graphic; otherwise the copy constructor does the work.
ZVObject *CopyGraphic(ZVObject *source)
{
    ZVGraphic *g = ZVObjectAsGraphic(source);
    return g != nullptr ? new ZVGraphic(*g) : nullptr;
}

// Writes the count, then x and y for each point, so three points take 2 + 12 = 14 bytes. Breaks go
// out like other points. The first failure stops the loop and is returned.
ZVIOStatus WritePoints(const ZVPoint *points, uint16_t count, ZVStreamHandle *stream)
{
    ZVIOStatus status = ZVIOWriteUInt16(count, stream);
    for (uint16_t i = 0; i < count && status == kZVIOStatusNormal; i++)
    {
        status = ZVIOWriteInt16(points[i].x, stream);
        if (status == kZVIOStatusNormal)
            status = ZVIOWriteInt16(points[i].y, stream);
    }
    return status;
}
// Reads into a new array and swaps it in only when every point has arrived, so a short or failed
// read leaves the old list and its count untouched. A count of 0 clears the list.
ZVIOStatus ReadPoints(ZVPoint *&x_points, uint16_t &x_count, ZVStreamHandle *stream)
{
    uint16_t count = 0;
    ZVIOStatus status = ZVIOReadUInt16(count, stream);
    if (status != kZVIOStatusNormal)
        return status;
    ZVPoint *read = count != 0 ? new (std::nothrow) ZVPoint[count] : nullptr;
    if (count != 0 && read == nullptr)
        return kZVIOStatusError;
    for (uint16_t i = 0; i < count && status == kZVIOStatusNormal; i++)
    {
        status = ZVIOReadInt16(read[i].x, stream);
        if (status == kZVIOStatusNormal)
            status = ZVIOReadInt16(read[i].y, stream);
    }
    if (status != kZVIOStatusNormal)
    {
        delete[] read;
        return status;
    }
    delete[] x_points;
    x_points = read;
    x_count = count;
    return kZVIOStatusNormal;
}

bool DefaultMargins(ZVGraphic *g)
{
    // save and saveextended both use this test, so margins of 4 all round are left out of the
    // file.
    return g->leftmargin == 4 && g->topmargin == 4 && g->rightmargin == 4 && g->bottommargin == 4;
}
} // namespace

// ---- The record --------------------------------------------------------------------------------------

const ZVPropertyInfo *ZVGraphic::getpropertytable(uint32_t &r_count)
{
    r_count = sizeof kRows / sizeof kRows[0];
    return kRows;
}

// Measures first and writes second, because the header with the tag and the length goes ahead of
// the data. A miter limit of 4 with changed margins gives tag 1 + 8 = 9 and length 4 + 8 = 12. The
// header is written even when the tag is 0, since loadextended expects one before the control's
// own part.
uint32_t ZVGraphic::saveextended(ZVStreamHandle *stream, uint32_t part_id)
{
    ZVObjectOutputStream *output = static_cast<ZVObjectOutputStream *>(stream);
    uint32_t tag = 0, length = 0;
    if (miterlimit != 10.0f)
        tag |= kExtMiter, length += 4;
    if (fillgradient != nullptr)
        tag |= kExtFill, length += ZVGradientFillMeasure(fillgradient);
    if (strokegradient != nullptr)
        tag |= kExtStroke, length += ZVGradientFillMeasure(strokegradient);
    if (!DefaultMargins(this))
        tag |= kExtMargins, length += 8;
    ZVIOStatus status = ZVObjectOutputStreamWriteTag(output, tag, length);
    if (status == kZVIOStatusNormal && (tag & kExtMiter) != 0)
    {
        // The float is stored as its raw 32 bits, and loadextended copies them back the same way,
        // so no precision is lost.
        uint32_t bits = 0;
        memcpy(&bits, &miterlimit, 4);
        status = ZVObjectOutputStreamWriteU32(output, bits);
    }
    if (status == kZVIOStatusNormal && fillgradient != nullptr)
        status = ZVGradientFillSave(fillgradient, output);
    if (status == kZVIOStatusNormal && strokegradient != nullptr)
        status = ZVGradientFillSave(strokegradient, output);
    // Four 16-bit values, left, top, right, bottom, which make up the 8 bytes counted above.
    // loadextended reads them in the same order.
    if ((tag & kExtMargins) != 0)
        for (int16_t m : {leftmargin, topmargin, rightmargin, bottommargin})
            if (status == kZVIOStatusNormal)
                status = ZVObjectOutputStreamWriteU16(output, uint16_t(m));
    // The control's part follows the graphic's, and is written only if all of this went well.
    return status == kZVIOStatusNormal ? ZVControl::saveextended(stream, part_id) : status;
}

uint32_t ZVGraphic::loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length)
{
    ZVObjectInputStream *input = static_cast<ZVObjectInputStream *>(stream);
    uint32_t rest = length;
    // A length of 0 means there is no extended data, not even a header.
    if (rest == 0)
        return kZVIOStatusNormal;
    uint32_t tag = 0, section = 0, header = 0;
    ZVIOStatus status = ZVObjectInputStreamReadTag(input, tag, section, header);
    if (status != kZVIOStatusNormal)
        return status;
    uint32_t used = 0;
    if ((tag & kExtMiter) != 0)
    {
        uint32_t bits = 0;
        if ((status = ZVObjectInputStreamReadU32(input, bits)) != kZVIOStatusNormal)
            return status;
        memcpy(&miterlimit, &bits, 4);
        // Written as a negated test so that a NaN from the file, which fails every comparison,
        // also becomes 1.
        if (!(miterlimit >= 1))
            miterlimit = 1;
        used += 4;
    }
    // Fill comes before stroke, as saveextended writes them.
    for (uint32_t bit : {kExtFill, kExtStroke})
        if ((tag & bit) != 0)
        {
            // A reference to the graphic's own pointer, so a gradient created here belongs to the
            // graphic at once and isn't lost if loading it fails. One that already exists is
            // loaded over.
            ZVGradientFill *&slot = bit == kExtFill ? fillgradient : strokegradient;
            if (slot == nullptr && (slot = ZVGradientFillCreate(rect)) == nullptr)
                return kZVIOStatusError;
            if ((status = ZVGradientFillLoad(slot, input)) != kZVIOStatusNormal)
                return status;
            // Nothing reports how many bytes the load took, so they are worked out by measuring
            // the gradient just read.
            used += ZVGradientFillMeasure(slot);
        }
    if ((tag & kExtMargins) != 0)
    {
        for (int16_t *m : {&leftmargin, &topmargin, &rightmargin, &bottommargin})
            if ((status = ZVObjectInputStreamReadS16(input, *m)) != kZVIOStatusNormal)
                return status;
        used += 8;
    }
    // Anything left in the section after the known parts is skipped, so data under bits not
    // handled here doesn't upset what follows: with a section of 20 and 12 used, 8 bytes are
    // passed over. Using more than the section holds is an error.
    if (section != 0)
    {
        if (used > section)
            return kZVIOStatusError;
        if ((status = ZVObjectInputStreamRead(input, nullptr, section - used)) != kZVIOStatusNormal)
            return status;
        used = section;
    }
    // The header counts towards the length too. Having read more than the record allows is
    // reported as an early end, which also keeps the subtraction below from wrapping.
    uint32_t consumed = header + used;
    if (consumed > rest)
        return kZVIOStatusEOF;
    rest -= consumed;
    return rest == 0 ? kZVIOStatusNormal : ZVControl::loadextended(stream, version, rest);
}

uint32_t ZVGraphic::save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended)
{
    // The label flag is worked out afresh at each save, so it is not to be relied on between
    // saves. It tells load whether a label follows.
    flags = ZVStringIsEmpty(label) ? flags & ~kZVGraphicFlagHasLabel : flags | kZVGraphicFlagHasLabel;
    // Only a label that the native encoding can't hold is marked as Unicode. load reads the mark
    // to choose the matching reader in older formats.
    bool unicode = !ZVStringIsEmpty(label) && !ZVStringCanBeNative(label);
    fontattrflags = unicode ? fontattrflags | kZVObjectFontAttrUnicode : fontattrflags & ~kZVObjectFontAttrUnicode;
    // Formats before 2700 don't carry the antialiasing flag, so it is hidden while the control's
    // part is written. The saved copy is put back before the status is looked at, so a failed
    // write doesn't change the graphic.
    uint32_t saved_flags = flags;
    if (ZVStackFileVersion < 2700)
        flags &= ~kZVGraphicFlagAntialiased;
    // This has to cover each case that saveextended writes. A condition added there but not here
    // would be lost from files saved without force_extended.
    bool extended = force_extended || fillgradient != nullptr || strokegradient != nullptr || miterlimit != 10.0f ||
                    !DefaultMargins(this);
    ZVIOStatus status = ZVIOWriteUInt8(kTagGraphic, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOStatus(ZVControlSave(this, stream, part_id, extended));
    flags = saved_flags;
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt16(angle, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt16(linesize, stream);
    // From here the layout depends on the style, and load has to read the same fields in the same
    // order. Values the style doesn't use are not saved: a rounded rectangle keeps its radius but
    // not its arc angle.
    uint8_t style = ZVGraphicGetStyle(this);
    if (status == kZVIOStatusNormal)
        switch (style)
        {
        case kZVGraphicRoundRect: status = ZVIOWriteUInt16(roundradius, stream); break;
        case kZVGraphicPolygon:
            status = ZVIOWriteUInt16(markerlsize, stream);
            if (status == kZVIOStatusNormal)
                status = WritePoints(markerpoints, nmarkerpoints, stream);
            // A polygon is written as its markers followed by all that a curve or line has, so it
            // shares their code. The status tests below keep a failed marker write from being
            // overwritten.
            [[fallthrough]];
        case kZVGraphicCurve:
        case kZVGraphicLine:
            if (status == kZVIOStatusNormal)
                status = ZVIOWriteUInt16(arrowsize, stream);
            if (status == kZVIOStatusNormal)
                status = WritePoints(points, npoints, stream);
            break;
        case kZVGraphicOval:
            status = ZVIOWriteUInt16(startangle, stream);
            if (status == kZVIOStatusNormal)
                status = ZVIOWriteUInt16(arcangle, stream);
            break;
        case kZVGraphicRegular: status = ZVIOWriteUInt16(nsides, stream); break;
        default: break;
        }
    // The flag may be set with no dashes held, after load has met an all-zero pattern. A count of
    // 0 is then written and no dashes.
    if (status == kZVIOStatusNormal && (flags & kZVGraphicFlagHasDashes) != 0)
    {
        status = ZVIOWriteUInt16(ndashes, stream);
        for (uint16_t i = 0; i < ndashes && status == kZVIOStatusNormal; i++)
            status = ZVIOWriteUInt8(dashes[i], stream);
    }
    if (status == kZVIOStatusNormal && (flags & kZVGraphicFlagHasLabel) != 0)
    {
        // Three encodings, chosen by file version and then by the Unicode mark set above; load
        // makes the same choice.
        if (ZVStackFileVersion >= kZVStackFileVersion7000)
            status = ZVIOWriteStringRefNew(label, stream, true);
        else if (unicode)
            status = ZVIOWriteUTF8CString(label, stream, 2);
        else
            status = ZVIOWriteStringRef(label, stream, false, 2);
    }
    if (status == kZVIOStatusNormal)
        status = ZVObjectSavePropSets(this, stream);
    return status;
}

uint32_t ZVGraphic::load(ZVStreamHandle *stream, uint32_t version)
{
    ZVIOStatus status = ZVIOStatus(ZVControlLoad(this, stream, version));
    if (status != kZVIOStatusNormal)
        return status;
    // Older files have no valid antialiasing flag, so it is cleared whatever was read, to match
    // save.
    if (version < 2700)
        flags &= ~kZVGraphicFlagAntialiased;
    if ((status = ZVIOReadUInt16(angle, stream)) != kZVIOStatusNormal ||
        (status = ZVIOReadUInt16(linesize, stream)) != kZVIOStatusNormal)
        return status;
    // The style is part of the flags, so it is known only once the control's part has been loaded.
    uint8_t style = ZVGraphicGetStyle(this);
    bool pointed = style == kZVGraphicPolygon || style == kZVGraphicCurve || style == kZVGraphicLine;
    switch (style)
    {
    case kZVGraphicRoundRect: status = ZVIOReadUInt16(roundradius, stream); break;
    case kZVGraphicPolygon:
        if ((status = ZVIOReadUInt16(markerlsize, stream)) == kZVIOStatusNormal)
            status = ReadPoints(markerpoints, nmarkerpoints, stream);
        // Returns before falling through, as the next read assigns the status and would hide the
        // failure.
        if (status != kZVIOStatusNormal)
            return status;
        [[fallthrough]];
    case kZVGraphicCurve:
    case kZVGraphicLine:
        if ((status = ZVIOReadUInt16(arrowsize, stream)) == kZVIOStatusNormal)
            status = ReadPoints(points, npoints, stream);
        // The size is read to stay in step with the file, then replaced by 3 for files up to
        // version 1400.
        if (version <= 1400)
            arrowsize = 3;
        break;
    case kZVGraphicOval:
        if ((status = ZVIOReadUInt16(startangle, stream)) == kZVIOStatusNormal)
            status = ZVIOReadUInt16(arcangle, stream);
        break;
    case kZVGraphicRegular: status = ZVIOReadUInt16(nsides, stream); break;
    default: break;
    }
    if (status != kZVIOStatusNormal)
        return status;
    // Before version 1400, polygons, curves and lines hold a dash count even without the flag, so
    // it has to be read there or all that follows would be out of step.
    if ((flags & kZVGraphicFlagHasDashes) != 0 || (pointed && version < 1400))
    {
        uint16_t count = 0;
        if ((status = ZVIOReadUInt16(count, stream)) != kZVIOStatusNormal)
            return status;
        uint8_t *read = count != 0 ? new (std::nothrow) uint8_t[count] : nullptr;
        if (count != 0 && read == nullptr)
            return kZVIOStatusError;
        // Records whether there is at least one non-zero dash: 0,4 counts as a pattern, 0,0 does
        // not.
        bool any = false;
        for (uint16_t i = 0; i < count && status == kZVIOStatusNormal; i++)
        {
            status = ZVIOReadUInt8(read[i], stream);
            any = any || read[i] != 0;
        }
        if (status != kZVIOStatusNormal)
        {
            delete[] read;
            return status;
        }
        delete[] dashes;
        dashes = nullptr;
        ndashes = 0;
        // Set for an all-zero pattern as well, though no array is kept for it; the flag then says
        // only that a dash count is to be saved.
        if (count != 0)
            flags |= kZVGraphicFlagHasDashes;
        // An all-zero pattern strokes solid.
        if (any)
        {
            // The array passes to the graphic here; in the other branch it is freed.
            dashes = read;
            ndashes = count;
        }
        else
            delete[] read;
    }
    if ((flags & kZVGraphicFlagHasLabel) != 0)
    {
        ZVStringRef read = nullptr;
        if (version >= kZVStackFileVersion7000)
            status = ZVIOReadStringRefNew(read, stream, true);
        else if ((fontattrflags & kZVObjectFontAttrUnicode) != 0)
            status = ZVIOReadUTF8CString(read, stream, 2);
        else
            status = ZVIOReadStringRef(read, stream, false, 2);
        if (status != kZVIOStatusNormal)
            return status;
        // The old label is given up only after the new one has been read. A null result becomes
        // the empty string, so the label is never null after loading.
        ZVValueRelease(label);
        label = read != nullptr ? read : ZVValueRetain(ZVEmptyString);
    }
    // Vertices computed earlier belong to the old angle, sides and style, so they are dropped.
    ZVGraphicDiscardVertices(this);
    return ZVObjectLoadPropSets(this, stream, version);
}

// Has to run before a stack file with graphics is read, since the constructor is found by its
// record tag. The copier is registered by object type instead.
void ZVGraphicsInitialize()
{
    ZVPropertyTableRegister(&kTable);
    ZVStackRegisterChildConstructor(kTagGraphic, NewGraphic);
    ZVStackRegisterChildCopier(kZVObjectTypeGraphic, CopyGraphic);
}
