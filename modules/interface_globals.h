// The Interface module's global properties kept here: the tool, the paint compression, the
// dashes of the paint tools, the window bounding rectangle, the default stack's background
// editing and the default menu bar. Each has the global property table's accessor form.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_context.h"

// "tool": the current tool as "<name> tool"; setting chooses a tool by name (error 61).
void ZVInterfaceGetTool(ZVExecContext &ctxt, void *, ZVStringRef &r_value);
void ZVInterfaceSetTool(ZVExecContext &ctxt, void *, ZVStringRef value);

// "paintcompression": the format of painted images ("gif" 4, "jpeg" 5, "rle" 6, "png" 7).
void ZVInterfaceGetPaintCompression(ZVExecContext &ctxt, void *, int32_t &r_value);
void ZVInterfaceSetPaintCompression(ZVExecContext &ctxt, void *, int32_t value);

// "dashes": the dash and gap lengths, each 0 to 255 (else error 233 and nothing changes); lengths
// that sum to 0 are no dashes.
void ZVInterfaceGetDashes(ZVExecContext &ctxt, void *, uint32_t &r_count, int32_t *&r_elements);
void ZVInterfaceSetDashes(ZVExecContext &ctxt, void *, uint32_t count, int32_t *elements);

// "windowboundingrect": the rectangle windows are kept inside when zoomed (empty: the screen).
extern ZVRectangle ZVWindowBoundingRect;
void ZVInterfaceGetWindowBoundingRect(ZVExecContext &ctxt, void *, ZVRectangle &r_value);
void ZVInterfaceSetWindowBoundingRect(ZVExecContext &ctxt, void *, ZVRectangle value);

// "editbackground": the default stack's property of that name; false without a default stack.
void ZVInterfaceGetEditBackground(ZVExecContext &ctxt, void *, bool &r_value);
void ZVInterfaceSetEditBackground(ZVExecContext &ctxt, void *, bool value);

// "defaultmenubar": the group of the default stack with that name (error 455 when there is
// none); reads the group's name, empty without one.
void ZVInterfaceGetDefaultMenubar(ZVExecContext &ctxt, void *, ZVNameRef &r_value);
void ZVInterfaceSetDefaultMenubar(ZVExecContext &ctxt, void *, ZVNameRef value);
