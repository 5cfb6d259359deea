// What the control base adds to the property system: the control property table (the parent of
// every control class's table), the custom type "Interface.Margins", the margin, tooltip,
// layer-mode and bitmap-effect property bodies, and the scrolling bodies fields and groups share.
#pragma once

#include <cstdint>

#include "objects/property_table.h"
#include "script/exec_context.h"
#include "script/module_services.h"

class ZVControl;

enum : uint8_t
{
    kZVMarginsOne = 0,
    kZVMarginsFour = 1,
};

// The value of "Interface.Margins": kind one uses left only.
struct ZVMargins
{
    uint8_t kind;
    int16_t left, top, right, bottom;
};

enum : uint16_t
{
    kZVExecErrorBadMargins = 351,
    kZVExecErrorLayerModeContainer = 743,
};

extern const ZVExecCustomTypeInfo ZVMarginsTypeInfo;
extern const ZVExecEnumTypeInfo ZVLayerModeTypeInfo;

// The control table: 19 rows, its parent the object table. A control class's table names it as
// its parent.
extern const ZVPropertyInfo ZVControlPropertyRows[];
extern const uint32_t ZVControlPropertyRowCount;
extern const ZVPropertyTable ZVControlPropertyTable;

void ZVControlGetMargins(ZVExecContext &ctxt, void *target, void *r_margins);
void ZVControlGetToolTip(ZVExecContext &ctxt, void *target, ZVStringRef &r_value);
void ZVControlSetToolTip(ZVExecContext &ctxt, void *target, ZVStringRef value);
void ZVControlGetUnicodeToolTip(ZVExecContext &ctxt, void *target, ZVDataRef &r_value);
void ZVControlSetUnicodeToolTip(ZVExecContext &ctxt, void *target, ZVDataRef value);
void ZVControlGetLayerMode(ZVExecContext &ctxt, void *target, int32_t &r_value);
void ZVControlSetLayerMode(ZVExecContext &ctxt, void *target, int32_t value);
void ZVControlGetEffectiveLayerMode(ZVExecContext &ctxt, void *target, int32_t &r_value);

// The scrolling bodies of fields and groups.
void ZVControlSetHScroll(ZVExecContext &ctxt, ZVControl *control, int32_t value, int32_t current);
void ZVControlSetVScroll(ZVExecContext &ctxt, ZVControl *control, int32_t value, int32_t current);

// The whole control redrawn when it is open.
void ZVObjectRedrawIfOpen(ZVObject *object);

// Rectangle conversions of the display: float components rounded down or up, and a uniform
// scale rounded the same ways.
struct ZVFloatRectangle
{
    float x, y, width, height;
};
ZVRectangle ZVRectangleFloorF(const ZVFloatRectangle &rect);
ZVRectangle ZVRectangleCeilF(const ZVFloatRectangle &rect);
ZVRectangle ZVRectangleScaleFloor(const ZVRectangle &rect, float factor);
ZVRectangle ZVRectangleScaleCeil(const ZVRectangle &rect, float factor);
