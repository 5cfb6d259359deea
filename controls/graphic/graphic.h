// The graphic control: a vector shape (rectangle, rounded rectangle, polygon, freehand curve,
// oval or arc, regular polygon, line, or text label) with stroke and fill settings, optional
// gradients, arrowheads, polygon markers and a label. Points are card coordinates; a point
// whose x is -32768 is a break between runs.
//
// Drawing and the hit test are graphic_draw.cpp; properties and the stack-file record
// graphic_record.cpp.
#pragma once

#include <cstdint>

#include "stacks/control.h"
#include "controls/graphic/gradient_fill.h"
#include "graphics/drawing_context.h"

// The graphic's use of the flags word.
constexpr uint32_t kZVGraphicFlagStyle = 0x7;
constexpr uint32_t kZVGraphicFlagRoundCap = 0x4000;
constexpr uint32_t kZVGraphicFlagJoin1 = 0x8000;
constexpr uint32_t kZVGraphicFlagJoin2 = 0x10000;
constexpr uint32_t kZVGraphicFlagMarkerDrawn = 0x20000;
constexpr uint32_t kZVGraphicFlagMarkerFilled = 0x40000;
constexpr uint32_t kZVGraphicFlagDontResize = 0x80000;
constexpr uint32_t kZVGraphicFlagHasDashes = 0x100000;
constexpr uint32_t kZVGraphicFlagStartArrow = 0x200000;
constexpr uint32_t kZVGraphicFlagEndArrow = 0x400000;
constexpr uint32_t kZVGraphicFlagShowName = 0x800000;
constexpr uint32_t kZVGraphicFlagAntialiased = 0x1000000;
constexpr uint32_t kZVGraphicFlagHasLabel = 0x2000000;
constexpr uint32_t kZVGraphicFlagSquareCap = 0x4000000;
constexpr uint32_t kZVGraphicFlagFillRule1 = 0x10000000;
constexpr uint32_t kZVGraphicFlagFillRule2 = 0x20000000;

// The creating state (a new polygon, curve or line following the pointer).
constexpr uint32_t kZVGraphicStateCreating = 0x2000;

enum : uint8_t
{
    kZVGraphicRectangle = 0,
    kZVGraphicRoundRect = 1,
    kZVGraphicPolygon = 2,
    kZVGraphicCurve = 3,
    kZVGraphicOval = 4,
    kZVGraphicRegular = 5,
    kZVGraphicLine = 6,
    kZVGraphicText = 7,
    kZVGraphicArc = 8,
};

constexpr int16_t kZVGraphicBreak = -32768;
// The most points a shape drawn by hand holds.
constexpr uint16_t kZVGraphicMaxPoints = 3500;

class ZVGraphicEditTool;

class ZVGraphic : public ZVControl
{
public:
    uint16_t linesize = 1;
    uint16_t angle = 0;
    uint16_t startangle = 0;
    uint16_t arcangle = 360;
    uint16_t roundradius = 15;
    uint16_t arrowsize = 3;
    uint16_t nsides = 4;
    uint16_t ndashes = 0;
    uint16_t nvertices = 0; // the vertex cache's capacity; 0 when discarded
    uint16_t npoints = 0;
    uint16_t nmarkerpoints = 0;
    uint16_t markerlsize = 1;
    uint8_t *dashes = nullptr;        // owned
    ZVPoint *vertices = nullptr;      // owned: nsides + 1 points of a regular polygon
    ZVPoint *points = nullptr;        // owned
    ZVPoint *markerpoints = nullptr;  // owned
    ZVPoint *relativepoints = nullptr; // owned; the points against reference while resizing
    ZVRectangle reference = {0, 0, 0, 0};
    ZVStringRef label = nullptr; // owned; never none
    ZVGradientFill *fillgradient = nullptr;   // owned
    ZVGradientFill *strokegradient = nullptr; // owned
    float miterlimit = 10.0f;
    // The point capacity while a shape is drawn by hand, and where it started.
    uint16_t pointcapacity = 0;
    int16_t anchorx = 0, anchory = 0;
    ZVGraphicEditTool *edittool = nullptr; // owned; the handles of the "editmode"

    ZVGraphic();
    ZVGraphic(const ZVGraphic &source);
    ~ZVGraphic() override;

    ZVObjectType gettype() override;
    const char *gettypename() override;
    const ZVPropertyInfo *getpropertytable(uint32_t &r_count) override;
    uint32_t save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended) override;
    uint32_t saveextended(ZVStreamHandle *stream, uint32_t part_id) override;
    uint32_t load(ZVStreamHandle *stream, uint32_t version) override;
    uint32_t loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length) override;
    bool mousemove(int16_t x, int16_t y) override;
    bool mousedown(uint16_t button) override;
    bool mouseup(uint16_t button, bool released) override;
    bool doubleup(uint16_t button) override;
    void applyrect(const ZVRectangle &rect) override;
    void draw(ZVDrawingContext *context, const ZVRectangle &dirty, bool isolated, bool own_layer) override;
    ZVControl *clone(bool attach, int16_t placement, bool invisible) override;
    bool maskrecthit(const ZVRectangle &rect) override;
    ZVRectangle geteffectiverect() override;
    void fliph() override;
    bool setforecolor(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setbackcolor(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setforepattern(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setbackpattern(ZVExecContext &ctxt, ZVValueRef value) override;
    void flipv() override;
};

ZVObject *ZVGraphicNew();
ZVGraphic *ZVObjectAsGraphic(ZVObject *object);

uint8_t ZVGraphicGetStyle(ZVGraphic *graphic);
bool ZVGraphicHasPoints(ZVGraphic *graphic);
ZVRectangle ZVGraphicOuterRect(ZVGraphic *graphic, const ZVRectangle &box);
ZVRectangle ZVGraphicInnerRect(ZVGraphic *graphic, const ZVRectangle &rect);
void ZVGraphicFitToPoints(ZVGraphic *graphic);
// Appends the first point of every open run after its last (polygon style, two points or more);
// false without memory.
bool ZVGraphicClosePolygons(ZVGraphic *graphic, ZVPoint *&x_points, uint16_t &x_count);
void ZVGraphicDiscardVertices(ZVGraphic *graphic);
void ZVGraphicComputeVertices(ZVGraphic *graphic);
// Replaces the points (copies them); false without memory.
bool ZVGraphicSetPoints(ZVPoint *&x_points, uint16_t &x_count, const ZVPoint *points, uint32_t count);
void ZVGraphicChanged(ZVGraphic *graphic);
void ZVGraphicRectChanged(ZVGraphic *graphic, const ZVRectangle &old_rect);
// The label or, when it is empty, the name (owned by the caller).
ZVStringRef ZVGraphicEffectiveLabel(ZVGraphic *graphic);

void ZVGraphicsInitialize();
